import type { SortColumn, WatchlistSort } from '../../api/watchlist-sort-store';
import { tableClass } from '../../kit/DataTable';
import './SortHeader.css';

export interface SortHeaderProps {
  column: SortColumn;
  label: string;
  right: boolean;
  sort: WatchlistSort | null;
  onSort: (column: SortColumn) => void;
}

/** A column header that sorts the table by its column when pressed, with an arrow while it does. */
export function SortHeader({ column, label, right, sort, onSort }: SortHeaderProps) {
  const order = sort?.column === column ? sort.order : undefined;
  return (
    <th class={right ? tableClass.headRight : tableClass.head} aria-sort={order ?? 'none'}>
      <button type="button" class="sort-header row" onClick={() => onSort(column)}>
        {label}
        {order && (
          <span class="sort-header-arrow text-secondary" aria-hidden="true">
            {order === 'ascending' ? '▲' : '▼'}
          </span>
        )}
      </button>
    </th>
  );
}
