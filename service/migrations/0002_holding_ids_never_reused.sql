-- Holding ids are never handed out twice, so a retried delete of an id cannot remove a
-- newer holding: the table is rebuilt with AUTOINCREMENT, keeping every row and its id.
CREATE TABLE holdings_autoincrement (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id      INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  symbol       TEXT NOT NULL,
  shares       REAL NOT NULL CHECK (shares > 0),
  cost_basis   REAL NOT NULL CHECK (cost_basis >= 0),
  purchased_at TEXT NOT NULL,
  notes        TEXT,
  created_at   INTEGER NOT NULL
) STRICT;
INSERT INTO holdings_autoincrement
  (id, user_id, symbol, shares, cost_basis, purchased_at, notes, created_at)
  SELECT id, user_id, symbol, shares, cost_basis, purchased_at, notes, created_at FROM holdings;
DROP TABLE holdings;
ALTER TABLE holdings_autoincrement RENAME TO holdings;
CREATE INDEX holdings_by_user ON holdings (user_id, id);
