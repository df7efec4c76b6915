import { render } from 'preact';
import './theme.css';
import './kit/Shared.css';
import { AppFrame } from './frame/AppFrame';
import { followWindowActivity } from './kit/window-activity';

followWindowActivity();
render(<AppFrame />, document.getElementById('root')!);
