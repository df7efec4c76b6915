-- Several named watchlists per account. Every account gets its default list, "Watchlist", and
-- every existing item moves into it with its id (the list's order) and added time kept.
-- name_key is the name case-folded by the service, so that names are unique per account
-- whatever their case.
CREATE TABLE watchlists (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  name_key   TEXT NOT NULL,
  position   INTEGER NOT NULL CHECK (position >= 0),
  is_default INTEGER NOT NULL CHECK (is_default IN (0, 1)),
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, name_key)
) STRICT;
CREATE UNIQUE INDEX watchlists_one_default ON watchlists (user_id) WHERE is_default = 1;
CREATE INDEX watchlists_by_user ON watchlists (user_id, position);

INSERT INTO watchlists (user_id, name, name_key, position, is_default, created_at)
  SELECT id, 'Watchlist', 'watchlist', 0, 1, created_at FROM users;

CREATE TABLE watchlist_items_in_lists (
  id       INTEGER PRIMARY KEY,
  list_id  INTEGER NOT NULL REFERENCES watchlists (id) ON DELETE CASCADE,
  symbol   TEXT NOT NULL,
  added_at INTEGER NOT NULL,
  UNIQUE (list_id, symbol)
) STRICT;
INSERT INTO watchlist_items_in_lists (id, list_id, symbol, added_at)
  SELECT items.id, lists.id, items.symbol, items.added_at
  FROM watchlist_items AS items
  JOIN watchlists AS lists ON lists.user_id = items.user_id AND lists.is_default = 1;
DROP TABLE watchlist_items;
ALTER TABLE watchlist_items_in_lists RENAME TO watchlist_items;
