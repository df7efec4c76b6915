// Renders a view inside a real account session, as the root view provides it, so that view
// tests fake only the shell's services underneath.
import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { AuthContext, useAccountSession } from '../api/session';

function SessionRoot({ children }: { children: ComponentChildren }) {
  return <AuthContext.Provider value={useAccountSession()}>{children}</AuthContext.Provider>;
}

export function renderInSession(view: ComponentChildren) {
  return render(<SessionRoot>{view}</SessionRoot>);
}
