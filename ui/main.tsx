import { render } from 'preact';
import './theme.css';
import './kit/Shared.css';
import { AppFrame } from './frame/AppFrame';
import { INITIAL_FRAME_STATE } from './frame/routes';
import { followWindowActivity } from './kit/window-activity';
import { startDashboardQuotes } from './views/dashboard/dashboard-loads';

// Before the first render: its frame takes long enough to draw that the batch can be here by
// the time the dashboard mounts.
if (INITIAL_FRAME_STATE.route === 'home') startDashboardQuotes();
followWindowActivity();
render(<AppFrame />, document.getElementById('root')!);
