#!/usr/bin/env bash
# Creates the demo database (SQLite) from the suite's schema and the demo data.
# Usage: scripts/make-demo-db.sh FILE   (an existing FILE is replaced)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
db="$1"
mkdir -p "$(dirname "$db")"
rm -f "$db"
cat "$root/db/schema.sql" "$root/db/demo.sql" | sqlite3 "$db"
