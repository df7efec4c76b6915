// The "▾" beside the watchlist button: a menu of every list of the user, with a check mark
// on those that hold the symbol; choosing a list adds the symbol to it or removes it. The
// lists are read each time the menu opens, so it never shows an old answer.
import { useRef, useState } from 'preact/hooks';
import type { User } from '../../api/account-types';
import { displayMessage } from '../../api/request';
import { addSymbolToList, listMemberships, removeSymbolFromList, type ListSummary } from '../../api/watchlists';
import { MenuButton } from '../../kit/MenuButton';
import './ListsMenu.css';

export interface ListsMenuProps {
  symbol: string;
  user: User | null;
  /** The default list gained or lost the symbol through the menu. */
  onDefaultChange: (inList: boolean) => void;
}

interface Membership {
  list: ListSummary;
  holds: boolean;
}

export function ListsMenu({ symbol, user, onDefaultChange }: ListsMenuProps) {
  const signedIn = user !== null;
  const [memberships, setMemberships] = useState<Membership[] | undefined>(undefined);
  const [note, setNote] = useState<string | undefined>(undefined);
  // Each opening is a turn; answers of an earlier turn, symbol or user are dropped.
  const turn = useRef(0);
  const current = useRef({ symbol, user });
  current.current = { symbol, user };

  const isCurrent = (mine: number, forSymbol: string, forUser: User | null) =>
    turn.current === mine && current.current.symbol === forSymbol && current.current.user === forUser;

  const onOpenChange = (open: boolean) => {
    const mine = ++turn.current;
    setNote(undefined);
    setMemberships(undefined);
    if (!open) return;
    void listMemberships(symbol, signedIn).then((found) => {
      if (isCurrent(mine, symbol, user)) setMemberships(found);
    });
  };

  const toggle = async ({ list, holds }: Membership) => {
    const mine = turn.current;
    setNote(undefined);
    try {
      if (holds) await removeSymbolFromList(list, symbol.toUpperCase(), signedIn);
      else await addSymbolToList(list, symbol, signedIn);
    } catch (failure) {
      if (isCurrent(mine, symbol, user)) setNote(displayMessage(failure) ?? 'Failed to change the list');
      return;
    }
    if (list.isDefault && current.current.symbol === symbol && current.current.user === user) onDefaultChange(!holds);
    if (!isCurrent(mine, symbol, user)) return;
    setMemberships((previous) => previous?.map((m) => (m.list.id === list.id ? { list, holds: !holds } : m)));
  };

  return (
    <MenuButton
      label={`Lists for ${symbol}`}
      buttonClass="lists-menu-button header-button text-secondary"
      items={memberships?.map((membership) => ({
        key: membership.list.id,
        label: membership.list.name,
        checked: membership.holds,
        keepOpen: true,
        onSelect: () => void toggle(membership),
      }))}
      note={note}
      onOpenChange={onOpenChange}
    >
      ▾
    </MenuButton>
  );
}
