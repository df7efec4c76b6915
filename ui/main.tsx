import { render } from 'preact';
import './theme.css';

// The root view replaces this placeholder once the frame is built.
function Root() {
  return null;
}

render(<Root />, document.getElementById('root')!);
