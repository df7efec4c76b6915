-- The counts of the sign-in throttle, by key (an e-mail with a source address, a source
-- address, or a source's registrations), so that every instance counts together. Times are
-- milliseconds since the epoch.
CREATE TABLE sign_in_throttle (
  key           TEXT PRIMARY KEY,
  failures      BIGINT NOT NULL,
  window_start  BIGINT NOT NULL,
  blocked_until BIGINT NOT NULL,
  blocks        BIGINT NOT NULL,
  last_failure  BIGINT NOT NULL
);
CREATE INDEX sign_in_throttle_by_last_failure ON sign_in_throttle (last_failure);
