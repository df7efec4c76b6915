-- The counts of the sign-in throttle, by key (an e-mail with a source address, a source
-- address, or a source's registrations), so that they outlive a restart and every
-- instance sharing the database counts together. Times are milliseconds since the epoch.
CREATE TABLE sign_in_throttle (
  key           TEXT PRIMARY KEY,
  failures      INTEGER NOT NULL,
  window_start  INTEGER NOT NULL,
  blocked_until INTEGER NOT NULL,
  blocks        INTEGER NOT NULL,
  last_failure  INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE INDEX sign_in_throttle_by_last_failure ON sign_in_throttle (last_failure);
