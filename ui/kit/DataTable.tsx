import type { ComponentChildren } from 'preact';
import './DataTable.css';

/** Class names of the table's cells and rows, for the views that fill it. */
export const tableClass = {
  head: 'data-table-head label',
  headRight: 'data-table-head data-table-right label',
  cell: 'data-table-cell',
  numCell: 'data-table-cell data-table-right num',
  row: 'data-table-row row-hover',
} as const;

/** A full-width table in a box that scrolls sideways when the table is wider. */
export function DataTable({ children }: { children?: ComponentChildren }) {
  return (
    <div class="data-table">
      <table class="data-table-table">{children}</table>
    </div>
  );
}
