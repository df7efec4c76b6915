import { render } from 'preact';
import './theme.css';
import { AppFrame } from './frame/AppFrame';

render(<AppFrame />, document.getElementById('root')!);
