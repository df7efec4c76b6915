-- One row counting signed-out sessions. Signing out deletes the session and moves this counter
-- in one transaction; every service instance over the database re-reads the counter every
-- fraction of a second and, when it has moved, forgets the sessions it has cached, so a
-- token signed out through one instance is soon refused by all. Plain SQL, the same for
-- every database engine the service runs on.
CREATE TABLE session_revocations (
  id      INTEGER PRIMARY KEY CHECK (id = 1),
  counter BIGINT NOT NULL
);
INSERT INTO session_revocations (id, counter) VALUES (1, 0);
