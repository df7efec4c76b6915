// The row of the user's lists above the table, shown once there is more than one: a tab per
// list (the arrow keys, Home and End move between them), and for the shown list a small
// menu to rename it or, unless it is the default list, delete it.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ListSummary } from '../../api/watchlists';
import { MenuButton, type MenuItem } from '../../kit/MenuButton';
import { ListNameForm } from './ListNameForm';
import { listKey } from './useWatchlistLists';
import './WatchlistTabs.css';

export interface WatchlistTabsProps {
  lists: readonly ListSummary[];
  shown: ListSummary;
  onShow: (key: string) => void;
  /** Each yields the text of its failure, or undefined once done. */
  onRename: (list: ListSummary, name: string) => Promise<string | undefined>;
  onDelete: (list: ListSummary) => Promise<string | undefined>;
}

export const TAB_PANEL_ID = 'watchlist-tab-panel';
export const tabId = (list: ListSummary) => `watchlist-tab-${listKey(list)}`;

type Mode = { kind: 'idle' } | { kind: 'rename' } | { kind: 'delete'; busy: boolean; error?: string };

export function WatchlistTabs({ lists, shown, onShow, onRename, onDelete }: WatchlistTabsProps) {
  const [mode, setMode] = useState<Mode>({ kind: 'idle' });
  const shownKey = listKey(shown);

  const showAt = (index: number, event: KeyboardEvent) => {
    event.preventDefault();
    const list = lists[(index + lists.length) % lists.length];
    setMode({ kind: 'idle' });
    onShow(listKey(list));
    document.getElementById(tabId(list))?.focus();
  };
  const onTabKey = (event: KeyboardEvent) => {
    const at = lists.findIndex((l) => listKey(l) === shownKey);
    if (event.key === 'ArrowRight') showAt(at + 1, event);
    else if (event.key === 'ArrowLeft') showAt(at - 1, event);
    else if (event.key === 'Home') showAt(0, event);
    else if (event.key === 'End') showAt(lists.length - 1, event);
  };

  const actions: MenuItem[] = [{ key: 'rename', label: 'Rename…', onSelect: () => setMode({ kind: 'rename' }) }];
  if (!shown.isDefault) {
    actions.push({ key: 'delete', label: 'Delete…', onSelect: () => setMode({ kind: 'delete', busy: false }) });
  }

  const confirmDelete = async () => {
    setMode({ kind: 'delete', busy: true });
    const failure = await onDelete(shown);
    setMode(failure === undefined ? { kind: 'idle' } : { kind: 'delete', busy: false, error: failure });
    if (failure === undefined) document.getElementById(tabId(lists.find((l) => l.isDefault) ?? lists[0]))?.focus();
  };

  return (
    <div class="watchlist-tabs row">
      <div role="tablist" aria-label="Watchlists" class="watchlist-tab-list row">
        {lists.map((list) => {
          const selected = listKey(list) === shownKey;
          return (
            <button
              key={listKey(list)}
              id={tabId(list)}
              type="button"
              role="tab"
              class="watchlist-tab truncate"
              aria-selected={selected}
              aria-controls={selected ? TAB_PANEL_ID : undefined}
              tabIndex={selected ? 0 : -1}
              onClick={() => {
                setMode({ kind: 'idle' });
                onShow(listKey(list));
              }}
              onKeyDown={onTabKey}
            >
              {list.name}
            </button>
          );
        })}
      </div>
      {mode.kind === 'idle' && (
        <MenuButton
          label={`Actions for the list ${shown.name}`}
          buttonClass="watchlist-tab-actions text-secondary"
          items={actions}
        >
          ⋯
        </MenuButton>
      )}
      {mode.kind === 'rename' && (
        <ListNameForm
          initial={shown.name}
          submitLabel="Rename"
          onSubmit={async (name) => {
            const failure = await onRename(shown, name);
            if (failure === undefined) {
              setMode({ kind: 'idle' });
              document.getElementById(tabId(shown))?.focus();
            }
            return failure;
          }}
          onCancel={() => {
            setMode({ kind: 'idle' });
            document.getElementById(tabId(shown))?.focus();
          }}
        />
      )}
      {mode.kind === 'delete' && (
        <DeleteConfirm
          name={shown.name}
          busy={mode.busy}
          error={mode.error}
          onConfirm={() => void confirmDelete()}
          onCancel={() => {
            setMode({ kind: 'idle' });
            document.getElementById(tabId(shown))?.focus();
          }}
        />
      )}
    </div>
  );
}

interface DeleteConfirmProps {
  name: string;
  busy: boolean;
  error: string | undefined;
  onConfirm: () => void;
  onCancel: () => void;
}

/** Deleting a list takes its symbols with it, so it is asked once more. */
function DeleteConfirm({ name, busy, error, onConfirm, onCancel }: DeleteConfirmProps) {
  const yes = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => yes.current?.focus(), []);
  return (
    <div
      class="watchlist-delete-confirm row"
      role="group"
      aria-label={`Delete the list ${name}`}
      onKeyDown={(event) => {
        if (event.key !== 'Escape') return;
        event.preventDefault();
        event.stopPropagation();
        onCancel();
      }}
    >
      <span>Delete “{name}” and its symbols?</span>
      <button type="button" class="watchlist-delete-yes caps text-loss" disabled={busy} ref={yes} onClick={onConfirm}>
        Delete
      </button>
      <button type="button" class="watchlist-delete-no caps quiet-button text-secondary" onClick={onCancel}>
        Cancel
      </button>
      {error !== undefined && (
        <p class="watchlist-delete-error text-loss" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
