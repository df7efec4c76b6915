-- Accounts, their sign-in sessions, watchlists and portfolio holdings.
CREATE TABLE users (
  id            INTEGER PRIMARY KEY,
  email         TEXT NOT NULL UNIQUE,
  name          TEXT,
  password_hash TEXT NOT NULL,
  created_at    INTEGER NOT NULL
) STRICT;

-- Only a hash of each session token is kept; the token itself lives with the client.
CREATE TABLE sessions (
  token_hash BLOB PRIMARY KEY,
  user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE INDEX sessions_by_user ON sessions (user_id);

CREATE TABLE watchlist_items (
  id       INTEGER PRIMARY KEY,
  user_id  INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  symbol   TEXT NOT NULL,
  added_at INTEGER NOT NULL,
  UNIQUE (user_id, symbol)
) STRICT;

CREATE TABLE holdings (
  id           INTEGER PRIMARY KEY,
  user_id      INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  symbol       TEXT NOT NULL,
  shares       REAL NOT NULL CHECK (shares > 0),
  cost_basis   REAL NOT NULL CHECK (cost_basis >= 0),
  purchased_at TEXT NOT NULL,
  notes        TEXT,
  created_at   INTEGER NOT NULL
) STRICT;
CREATE INDEX holdings_by_user ON holdings (user_id, id);
