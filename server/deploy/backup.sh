#!/usr/bin/env bash
# Nightly backup of the score record: a compressed dump of the PostgreSQL database, the last 14
# kept. Redis needs none: it is refilled from PostgreSQL. Restore into an empty database with
#   pg_restore --clean --if-exists -d tarvoline /var/backups/tarvoline/tarvoline-DATE.dump
# then refill the ranks from the restored record (Redis still holds the newer ones):
#   tarvoline-server rebuild-ranks --db=$TARVOLINE_DB --redis=$TARVOLINE_REDIS
# The password comes from PGPASSFILE, never from the command line.
set -euo pipefail
DIR=${BACKUP_DIR:-/var/backups/tarvoline}
DB=${TARVOLINE_DB:-postgresql://tarvoline@127.0.0.1:5432/tarvoline}
mkdir -p "$DIR"
out="$DIR/tarvoline-$(date -u +%Y%m%dT%H%M%SZ).dump"
pg_dump --format=custom --compress=6 --file="$out.part" "$DB"
mv "$out.part" "$out"
ls -1t "$DIR"/tarvoline-*.dump | tail -n +15 | xargs -r rm --
echo "backup: $out"
