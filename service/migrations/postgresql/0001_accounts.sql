-- Accounts, their sign-in sessions, watchlists and portfolio holdings. Identity columns
-- hand out ids from a sequence that never goes back, so an id is never used twice.
CREATE TABLE users (
  id            BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  email         TEXT NOT NULL UNIQUE,
  name          TEXT,
  password_hash TEXT NOT NULL,
  created_at    BIGINT NOT NULL
);

-- Only a hash of each session token is kept; the token itself lives with the client.
CREATE TABLE sessions (
  token_hash BYTEA PRIMARY KEY,
  user_id    BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_user ON sessions (user_id);

CREATE TABLE watchlist_items (
  id       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id  BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  symbol   TEXT NOT NULL,
  added_at BIGINT NOT NULL,
  UNIQUE (user_id, symbol)
);

CREATE TABLE holdings (
  id           BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id      BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  symbol       TEXT NOT NULL,
  shares       DOUBLE PRECISION NOT NULL CHECK (shares > 0),
  cost_basis   DOUBLE PRECISION NOT NULL CHECK (cost_basis >= 0),
  purchased_at TEXT NOT NULL,
  notes        TEXT,
  created_at   BIGINT NOT NULL
);
CREATE INDEX holdings_by_user ON holdings (user_id, id);
