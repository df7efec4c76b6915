-- Several named watchlists per account. Every account gets its default list, "Watchlist", and
-- every existing item moves into it with its id (the list's order) and added time kept.
-- name_key is the name case-folded by the service, so that names are unique per account
-- whatever their case.
CREATE TABLE watchlists (
  id         BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id    BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  name_key   TEXT NOT NULL,
  position   BIGINT NOT NULL CHECK (position >= 0),
  is_default BOOLEAN NOT NULL,
  created_at BIGINT NOT NULL,
  UNIQUE (user_id, name_key)
);
CREATE UNIQUE INDEX watchlists_one_default ON watchlists (user_id) WHERE is_default;
CREATE INDEX watchlists_by_user ON watchlists (user_id, position);

INSERT INTO watchlists (user_id, name, name_key, position, is_default, created_at)
  SELECT id, 'Watchlist', 'watchlist', 0, TRUE, created_at FROM users;

-- The items stay in their table, ids and all; each names its list instead of its account.
ALTER TABLE watchlist_items ADD COLUMN list_id BIGINT REFERENCES watchlists (id) ON DELETE CASCADE;
UPDATE watchlist_items AS items SET list_id = lists.id
  FROM watchlists AS lists WHERE lists.user_id = items.user_id AND lists.is_default;
ALTER TABLE watchlist_items ALTER COLUMN list_id SET NOT NULL;
ALTER TABLE watchlist_items DROP COLUMN user_id;
ALTER TABLE watchlist_items ADD CONSTRAINT watchlist_items_list_id_symbol_key UNIQUE (list_id, symbol);
