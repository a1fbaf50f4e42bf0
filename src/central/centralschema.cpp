// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralschema.h"

// The text that createStatements() stores as the schema's own comment, in its last statement. Run
// in the list's order, the mark is written after the tables, functions and triggers are in place,
// and each later run writes it again. It is kept in the database beside the data, where
// obj_description() can read it back, so a database states the schema number it was last brought
// up to. Changing the wording changes what a newly updated database carries, while one not yet
// updated keeps the older text until the statements run there again.
QString CentralSchema::marker()
{
    // The %1 is filled here, so a Version of 3 would end the text in "schema 3", and no place
    // marker is left when createStatements() puts the result into its own %1. That statement sets
    // the text between single quotes without escaping it, because COMMENT takes a literal and no
    // bound parameter. The wording must therefore stay free of apostrophes: one would close the
    // literal early and the statement would fail.
    return QStringLiteral("Kestrun Terminal central results, schema %1").arg(Version);
}

// Makes a name fit to be spliced into SQL text, for statements such as GRANT where an identifier
// cannot be a bound parameter. Quoting also keeps the name as it is written: unquoted, PostgreSQL
// would fold Host_A to host_a and stop at the hyphen of host-a. It takes one bare name. A dotted
// name such as kt_central.audit would become a single identifier with a dot in it, and a name
// already quoted would come out as a different name. An empty name gives two bare quotes, which
// PostgreSQL rejects. String values need other quoting, with apostrophes.
QString CentralSchema::quotedIdentifier(const QString &name)
{
    // A working copy, because replace() changes the string it is called on and the parameter is
    // const. QString shares its data until one side is written to, so the copy costs little when
    // the name holds no quote, and the caller's string stays as it was either way.
    QString id = name;
    // Inside a quoted identifier PostgreSQL reads two double quotes as one that belongs to the
    // name, whereas a single one would end the identifier and leave the rest to be read as SQL.
    // This has to come before the outer quotes are added, or those would be doubled as well. The
    // replacement is not scanned again, so each quote becomes exactly two: a"b turns into a""b,
    // and a name without quotes passes unchanged.
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // The outer quotes go on last and stay single, since they delimit the name and are no part of
    // it. A name a"b, by now a""b, leaves as "a""b", which PostgreSQL reads back as a"b.
    return QLatin1Char('"') + id + QLatin1Char('"');
}

// The statements that create the schema or bring an older one up to date, to be run in this order.
// They can be run again: objects are created if absent or replaced, and the kind constraint is
// dropped and added anew. Order matters: host_keys refers to hosts, the pending index needs the
// state column, and the triggers need their functions. On an older audit table, state is first
// added with the default 'counted', which fills the rows already there; only then does the default
// become 'pending'. With 'pending' from the start, those old rows would wait for a check of
// signatures they do not have.
QStringList CentralSchema::createStatements()
{
    // One element is one statement; function bodies hold semicolons, so the text must not be split
    // at them. The checks compare session_user because current_user is the owner inside SECURITY
    // DEFINER. If key 2 first signed row 50, key 1 is refused from row 50 on. In count_checked,
    // pending counts at rows 4 and 7 for one booth and candidate leave only row 7, since one
    // upsert cannot touch a result twice; a result already at row 9 stays. It returns all rows
    // marked, not just counts. refuse_rows from 5 with 5 to 7 pending returns 3, leaving out the
    // checkpoints it moves.
    return {
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS kt_central"),
        // The hosts, each with a role of its own: a row is taken only from the role its host id is
        // bound to. unsigned_rows: how many of a host's first rows may come unsigned (a trail begun
        // before hosts signed theirs, never sent before).
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.hosts ("
                       " host_id uuid PRIMARY KEY,"
                       " role name NOT NULL UNIQUE,"
                       " host_name text NOT NULL UNIQUE,"
                       " unsigned_rows bigint NOT NULL DEFAULT 0 CHECK (unsigned_rows >= 0),"
                       " enrolled_at timestamptz NOT NULL DEFAULT now(),"
                       " enrolled_by name NOT NULL DEFAULT session_user)"),
        // Every public key a host signed with, oldest first (key_no). A newer key, once it has signed
        // a row (first_seq), retires the older ones for every later row.
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.host_keys ("
                       " key_no bigserial PRIMARY KEY,"
                       " host_id uuid NOT NULL REFERENCES kt_central.hosts,"
                       " key_id text NOT NULL,"
                       " public_key text NOT NULL UNIQUE,"
                       " enrolled_at timestamptz NOT NULL DEFAULT now(),"
                       " first_seq bigint,"
                       " UNIQUE (host_id, key_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.audit ("
                       " host_id uuid NOT NULL,"
                       " seq bigint NOT NULL CHECK (seq > 0),"
                       " host_name text NOT NULL,"
                       " time_utc text NOT NULL,"
                       " collection_id text NOT NULL,"
                       " kind text NOT NULL,"
                       " booth text NOT NULL,"
                       " ward text,"
                       " cand_no bigint,"
                       " old_votes bigint,"
                       " new_votes bigint,"
                       " device text NOT NULL,"
                       " reason text NOT NULL,"
                       " prev_hash text NOT NULL,"
                       " hash text NOT NULL,"
                       " received_at timestamptz NOT NULL DEFAULT now(),"
                       " key_id text,"
                       " signature text,"
                       " inserted_by name,"
                       " state text NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'counted')),"
                       " PRIMARY KEY (host_id, seq))"),
        // A schema of before roles and signatures: its rows were counted as they came, by a role
        // the hosts shared; they stay counted, unsigned, with no role named.
        QStringLiteral("ALTER TABLE kt_central.audit ADD COLUMN IF NOT EXISTS key_id text"),
        QStringLiteral("ALTER TABLE kt_central.audit ADD COLUMN IF NOT EXISTS signature text"),
        QStringLiteral("ALTER TABLE kt_central.audit ADD COLUMN IF NOT EXISTS inserted_by name"),
        QStringLiteral("ALTER TABLE kt_central.audit ADD COLUMN IF NOT EXISTS state text NOT NULL DEFAULT 'counted' "
                       "CHECK (state IN ('pending', 'counted'))"),
        QStringLiteral("ALTER TABLE kt_central.audit ALTER COLUMN state SET DEFAULT 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS audit_pending ON kt_central.audit (host_id, seq) "
                       "WHERE state = 'pending'"),
        // The kinds of row a host sends; a schema made before the certification rows gets them too.
        QStringLiteral("ALTER TABLE kt_central.audit DROP CONSTRAINT IF EXISTS audit_kind_check"),
        QStringLiteral("ALTER TABLE kt_central.audit ADD CONSTRAINT audit_kind_check CHECK (kind IN ('start', "
                       "'echo', 'count', 'complete', 'abandon', 'certify', 'uncertify'))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.results ("
                       " host_id uuid NOT NULL,"
                       " booth text NOT NULL,"
                       " cand_no bigint NOT NULL,"
                       " ward text,"
                       " votes bigint NOT NULL,"
                       " seq bigint NOT NULL,"
                       " time_utc text NOT NULL,"
                       " host_name text NOT NULL,"
                       " received_at timestamptz,"
                       " PRIMARY KEY (host_id, booth, cand_no))"),
        QStringLiteral("ALTER TABLE kt_central.results ADD COLUMN IF NOT EXISTS received_at timestamptz"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_booth ON kt_central.results (booth, cand_no)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS audit_completed_booths ON kt_central.audit (booth) "
                       "WHERE kind = 'complete'"),
        // The checkpoints each host signed of its trail; each names a row the server holds.
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.checkpoints ("
                       " host_id uuid NOT NULL,"
                       " size bigint NOT NULL CHECK (size > 0),"
                       " head_hash text NOT NULL,"
                       " checkpoint text NOT NULL,"
                       " state text NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'valid')),"
                       " inserted_by name,"
                       " received_at timestamptz NOT NULL DEFAULT now(),"
                       " PRIMARY KEY (host_id, size))"),
        // Rows and checkpoints whose signature did not verify, set aside with the reason.
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.refused ("
                       " id bigserial PRIMARY KEY,"
                       " host_id uuid NOT NULL,"
                       " what text NOT NULL CHECK (what IN ('row', 'checkpoint')),"
                       " seq bigint NOT NULL,"
                       " content text NOT NULL,"
                       " reason text NOT NULL,"
                       " inserted_by name,"
                       " received_at timestamptz,"
                       " refused_at timestamptz NOT NULL DEFAULT now())"),
        // The returning officer's decisions: which host's counts of a booth count.
        QStringLiteral("CREATE TABLE IF NOT EXISTS kt_central.resolutions ("
                       " id bigserial PRIMARY KEY,"
                       " booth text NOT NULL,"
                       " host_id uuid NOT NULL,"
                       " resolved_by name NOT NULL DEFAULT session_user,"
                       " resolved_at timestamptz NOT NULL DEFAULT now(),"
                       " note text NOT NULL DEFAULT '')"),
        // Counts reach the results only once their signatures are checked (count_checked).
        QStringLiteral("DROP TRIGGER IF EXISTS audit_to_results ON kt_central.audit"),
        QStringLiteral("DROP FUNCTION IF EXISTS kt_central.audit_to_results()"),
        // Runs with the schema owner's rights: a host may not read audit itself.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.audit_check() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "DECLARE\n"
            "  h kt_central.hosts%ROWTYPE;\n"
            "  k kt_central.host_keys%ROWTYPE;\n"
            "  held text;\n"
            "  before text;\n"
            "  newer bigint;\n"
            "BEGIN\n"
            "  SELECT * INTO h FROM kt_central.hosts WHERE host_id = NEW.host_id;\n"
            "  IF NOT FOUND OR h.role <> session_user THEN\n"
            "    RAISE EXCEPTION 'host id % is not bound to role %: every host sends under a role of its own, "
            "enrolled with kt-central add-host', NEW.host_id, session_user USING ERRCODE = 'KT003';\n"
            "  END IF;\n"
            "  -- What the server itself knows, never what the host says.\n"
            "  NEW.host_name := h.host_name;\n"
            "  NEW.inserted_by := session_user;\n"
            "  NEW.received_at := now();\n"
            "  NEW.state := 'pending';\n"
            "  SELECT a.hash INTO held FROM kt_central.audit a WHERE a.host_id = NEW.host_id AND a.seq = NEW.seq;\n"
            "  IF FOUND THEN\n"
            "    IF held <> NEW.hash THEN\n"
            "      RAISE EXCEPTION 'row % of host % differs from the row the server holds under that number',\n"
            "        NEW.seq, h.host_name USING ERRCODE = 'KT002';\n"
            "    END IF;\n"
            "    RETURN NEW;\n"
            "  END IF;\n"
            "  IF NEW.seq = 1 THEN\n"
            "    before := repeat('0', 64);\n"
            "  ELSE\n"
            "    SELECT a.hash INTO before FROM kt_central.audit a WHERE a.host_id = NEW.host_id AND a.seq = NEW.seq - "
            "1;\n"
            "    IF NOT FOUND THEN\n"
            "      RAISE EXCEPTION 'row % of host % arrives before row %', NEW.seq, h.host_name, NEW.seq - 1\n"
            "        USING ERRCODE = 'KT001';\n"
            "    END IF;\n"
            "  END IF;\n"
            "  IF NEW.prev_hash <> before THEN\n"
            "    RAISE EXCEPTION 'row % of host % does not continue the chain of the rows before it',\n"
            "      NEW.seq, h.host_name USING ERRCODE = 'KT002';\n"
            "  END IF;\n"
            "  -- The host's time orders nothing; one ahead of the server's clock is refused (a clock a few\n"
            "  -- minutes fast passes once that time has come).\n"
            "  IF NEW.time_utc !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?Z$' THEN\n"
            "    RAISE EXCEPTION 'row % of host % has no time in UTC (%)', NEW.seq, h.host_name, NEW.time_utc\n"
            "      USING ERRCODE = 'KT005';\n"
            "  END IF;\n"
            "  IF NEW.time_utc::timestamptz > now() + interval '5 minutes' THEN\n"
            "    RAISE EXCEPTION 'row % of host % is dated %, ahead of the server''s clock (%)', NEW.seq, "
            "h.host_name,\n"
            "      NEW.time_utc, now() USING ERRCODE = 'KT005';\n"
            "  END IF;\n"
            "  IF NEW.signature IS NULL THEN\n"
            "    IF NEW.seq > h.unsigned_rows THEN\n"
            "      RAISE EXCEPTION 'row % of host % is not signed', NEW.seq, h.host_name USING ERRCODE = 'KT004';\n"
            "    END IF;\n"
            "    NEW.key_id := NULL;\n"
            "    RETURN NEW;\n"
            "  END IF;\n"
            "  IF NEW.signature !~ '^[A-Za-z0-9+/]{86}==$' THEN\n"
            "    RAISE EXCEPTION 'row % of host % carries no Ed25519 signature', NEW.seq, h.host_name\n"
            "      USING ERRCODE = 'KT004';\n"
            "  END IF;\n"
            "  SELECT * INTO k FROM kt_central.host_keys WHERE host_id = NEW.host_id AND key_id = NEW.key_id;\n"
            "  IF NOT FOUND THEN\n"
            "    RAISE EXCEPTION 'row % of host % is signed by key %, which is not enrolled for the host', NEW.seq,\n"
            "      h.host_name, NEW.key_id USING ERRCODE = 'KT004';\n"
            "  END IF;\n"
            "  SELECT min(n.first_seq) INTO newer FROM kt_central.host_keys n\n"
            "    WHERE n.host_id = NEW.host_id AND n.key_no > k.key_no AND n.first_seq <= NEW.seq;\n"
            "  IF newer IS NOT NULL THEN\n"
            "    RAISE EXCEPTION 'row % of host % is signed by key %, which a newer key replaced from row %', "
            "NEW.seq,\n"
            "      h.host_name, NEW.key_id, newer USING ERRCODE = 'KT004';\n"
            "  END IF;\n"
            "  IF k.first_seq IS NULL THEN\n"
            "    UPDATE kt_central.host_keys SET first_seq = NEW.seq WHERE key_no = k.key_no;\n"
            "  END IF;\n"
            "  RETURN NEW;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.audit_check() FROM PUBLIC"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.checkpoint_check() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "DECLARE\n"
            "  h kt_central.hosts%ROWTYPE;\n"
            "  lines text[];\n"
            "  held text;\n"
            "BEGIN\n"
            "  SELECT * INTO h FROM kt_central.hosts WHERE host_id = NEW.host_id;\n"
            "  IF NOT FOUND OR h.role <> session_user THEN\n"
            "    RAISE EXCEPTION 'host id % is not bound to role %: every host sends under a role of its own, "
            "enrolled with kt-central add-host', NEW.host_id, session_user USING ERRCODE = 'KT003';\n"
            "  END IF;\n"
            "  NEW.inserted_by := session_user;\n"
            "  NEW.received_at := now();\n"
            "  NEW.state := 'pending';\n"
            "  lines := string_to_array(NEW.checkpoint, E'\\n');\n"
            "  IF lines[1] IS DISTINCT FROM 'kestrun-terminal/audit/' || NEW.host_id::text\n"
            "     OR lines[2] IS DISTINCT FROM NEW.size::text\n"
            "     OR lines[3] IS DISTINCT FROM encode(decode(NEW.head_hash, 'hex'), 'base64') THEN\n"
            "    RAISE EXCEPTION 'the checkpoint of % rows of host % does not state that host, size and hash',\n"
            "      NEW.size, h.host_name USING ERRCODE = 'KT006';\n"
            "  END IF;\n"
            "  -- The server's copy of the trail must extend it: the row it names, with its hash.\n"
            "  SELECT a.hash INTO held FROM kt_central.audit a WHERE a.host_id = NEW.host_id AND a.seq = NEW.size;\n"
            "  IF NOT FOUND THEN\n"
            "    RAISE EXCEPTION 'the checkpoint of % rows of host % arrives before row %', NEW.size, h.host_name,\n"
            "      NEW.size USING ERRCODE = 'KT006';\n"
            "  END IF;\n"
            "  IF held <> NEW.head_hash THEN\n"
            "    RAISE EXCEPTION 'the trail of host % on the server does not extend its checkpoint of % rows: row % "
            "has another hash', h.host_name, NEW.size, NEW.size USING ERRCODE = 'KT006';\n"
            "  END IF;\n"
            "  RETURN NEW;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.checkpoint_check() FROM PUBLIC"),
        // The district's check (kt-central, which holds the cryptography) marks the rows whose
        // signatures verified, up to a row, as counted and brings their counts into the results:
        // within a host the higher seq is the newer count.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.count_checked(p_host uuid, p_upto bigint) RETURNS bigint "
            "LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$\n"
            "DECLARE\n"
            "  n bigint;\n"
            "BEGIN\n"
            "  WITH marked AS (\n"
            "    UPDATE kt_central.audit SET state = 'counted'\n"
            "    WHERE host_id = p_host AND seq <= p_upto AND state = 'pending' RETURNING *),\n"
            "  newest AS (\n"
            "    SELECT DISTINCT ON (booth, cand_no) * FROM marked\n"
            "    WHERE kind = 'count' AND cand_no IS NOT NULL AND new_votes IS NOT NULL\n"
            "    ORDER BY booth, cand_no, seq DESC),\n"
            "  applied AS (\n"
            "    INSERT INTO kt_central.results (host_id, booth, cand_no, ward, votes, seq, time_utc, host_name, "
            "received_at)\n"
            "    SELECT host_id, booth, cand_no, ward, new_votes, seq, time_utc, host_name, received_at FROM newest\n"
            "    ON CONFLICT (host_id, booth, cand_no) DO UPDATE\n"
            "      SET ward = EXCLUDED.ward, votes = EXCLUDED.votes, seq = EXCLUDED.seq, time_utc = "
            "EXCLUDED.time_utc,\n"
            "          host_name = EXCLUDED.host_name, received_at = EXCLUDED.received_at\n"
            "      WHERE kt_central.results.seq < EXCLUDED.seq\n"
            "    RETURNING 1)\n"
            "  SELECT count(*) INTO n FROM marked;\n"
            "  RETURN n;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.count_checked(uuid, bigint) FROM PUBLIC"),
        // A row whose signature does not verify is set aside with every row after it (they hang on
        // it), so that the host's true row can take its place; no row of any host is taken meanwhile.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.refuse_rows(p_host uuid, p_from bigint, p_reason text) RETURNS "
            "bigint LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$\n"
            "DECLARE\n"
            "  n bigint;\n"
            "BEGIN\n"
            "  LOCK TABLE kt_central.audit, kt_central.checkpoints IN SHARE ROW EXCLUSIVE MODE;\n"
            "  WITH gone AS (\n"
            "    DELETE FROM kt_central.audit WHERE host_id = p_host AND seq >= p_from AND state = 'pending' "
            "RETURNING *)\n"
            "  INSERT INTO kt_central.refused (host_id, what, seq, content, reason, inserted_by, received_at)\n"
            "  SELECT host_id, 'row', seq, row_to_json(gone)::text,\n"
            "    CASE WHEN seq = p_from THEN p_reason ELSE format('it follows row %s, which was refused', p_from) "
            "END,\n"
            "    inserted_by, received_at FROM gone;\n"
            "  GET DIAGNOSTICS n = ROW_COUNT;\n"
            "  WITH gone AS (DELETE FROM kt_central.checkpoints WHERE host_id = p_host AND size >= p_from RETURNING "
            "*)\n"
            "  INSERT INTO kt_central.refused (host_id, what, seq, content, reason, inserted_by, received_at)\n"
            "  SELECT host_id, 'checkpoint', size, checkpoint, format('it names row %s or later, which was refused', "
            "p_from),\n"
            "    inserted_by, received_at FROM gone;\n"
            "  RETURN n;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.refuse_rows(uuid, bigint, text) FROM PUBLIC"),
        // How far the server holds the caller's own trail (the last row's number and hash), for the
        // forwarder to go on from there after a restart. The rows arrive in order (audit_check
        // refuses a gap), so the highest number is the last of an unbroken run. A host may ask this
        // for its own id only, and read nothing else.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.confirmed_row(p_host uuid, OUT seq bigint, OUT hash text) "
            "LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "BEGIN\n"
            "  IF NOT EXISTS (SELECT 1 FROM kt_central.hosts h WHERE h.host_id = p_host AND h.role = session_user) "
            "THEN\n"
            "    RAISE EXCEPTION 'host id % is not bound to role %: every host sends under a role of its own, "
            "enrolled with kt-central add-host', p_host, session_user USING ERRCODE = 'KT003';\n"
            "  END IF;\n"
            "  SELECT a.seq, a.hash INTO seq, hash FROM kt_central.audit a WHERE a.host_id = p_host\n"
            "    ORDER BY a.seq DESC LIMIT 1;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.confirmed_row(uuid) FROM PUBLIC"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.confirmed_checkpoint(p_host uuid) RETURNS bigint "
            "LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "BEGIN\n"
            "  IF NOT EXISTS (SELECT 1 FROM kt_central.hosts h WHERE h.host_id = p_host AND h.role = session_user) "
            "THEN\n"
            "    RAISE EXCEPTION 'host id % is not bound to role %', p_host, session_user USING ERRCODE = 'KT003';\n"
            "  END IF;\n"
            "  RETURN coalesce((SELECT max(c.size) FROM kt_central.checkpoints c WHERE c.host_id = p_host), 0);\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.confirmed_checkpoint(uuid) FROM PUBLIC"),
        QStringLiteral("CREATE OR REPLACE TRIGGER audit_check BEFORE INSERT ON kt_central.audit "
                       "FOR EACH ROW EXECUTE FUNCTION kt_central.audit_check()"),
        QStringLiteral("CREATE OR REPLACE TRIGGER checkpoint_check BEFORE INSERT ON kt_central.checkpoints "
                       "FOR EACH ROW EXECUTE FUNCTION kt_central.checkpoint_check()"),
        QStringLiteral("COMMENT ON SCHEMA kt_central IS '%1'").arg(marker()),
    };
}

// What a host's role needs in order to send, and no more. The objects named must exist, so these
// run after createStatements(), and the role must exist too. INSERT covers whole tables, so a host
// can supply any column; that is why the triggers overwrite state, inserted_by and received_at.
// Without SELECT, an INSERT ... RETURNING of table columns fails, and a host learns how far it got
// through the two confirmed_ functions. Those were revoked from PUBLIC, so a further function for
// hosts needs its grant here. The grants bind no host id: until kt_central.hosts names this role
// for it, inserts fail with KT003.
QStringList CentralSchema::grantStatements(const QString &role)
{
    // Quoted once for the three statements, so they name the same role and the raw name reaches
    // none of them. The caller passes the plain role name: kt_host_a gives GRANT USAGE ON SCHEMA
    // kt_central TO "kt_host_a". The quoted form keeps upper case, so the name must match the role
    // exactly as PostgreSQL stores it; a role created unquoted as Host_A is stored as host_a and
    // has to be given that way. Each statement has one %1 and one arg() call, and arg() does not
    // scan the text it inserts, so a percent sign in a role name does no harm.
    const QString r = quotedIdentifier(role);
    return {
        QStringLiteral("GRANT USAGE ON SCHEMA kt_central TO %1").arg(r),
        QStringLiteral("GRANT INSERT ON kt_central.audit, kt_central.checkpoints TO %1").arg(r),
        QStringLiteral("GRANT EXECUTE ON FUNCTION kt_central.confirmed_row(uuid), "
                       "kt_central.confirmed_checkpoint(uuid) TO %1")
            .arg(r),
    };
}
