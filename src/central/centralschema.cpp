// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralschema.h"

QString CentralSchema::marker()
{
    return QStringLiteral("Kestrun Terminal central results, schema %1").arg(Version);
}

QString CentralSchema::quotedIdentifier(const QString &name)
{
    QString id = name;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QStringList CentralSchema::createStatements()
{
    return {
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS kt_central"),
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
                       " PRIMARY KEY (host_id, seq))"),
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
                       " PRIMARY KEY (host_id, booth, cand_no))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_booth ON kt_central.results (booth, cand_no)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS audit_completed_booths ON kt_central.audit (booth) "
                       "WHERE kind = 'complete'"),
        // Runs with the schema owner's rights: a host may not read audit itself.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.audit_check() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "DECLARE\n"
            "  held text;\n"
            "  before text;\n"
            "BEGIN\n"
            "  SELECT a.hash INTO held FROM kt_central.audit a WHERE a.host_id = NEW.host_id AND a.seq = NEW.seq;\n"
            "  IF FOUND THEN\n"
            "    IF held <> NEW.hash THEN\n"
            "      RAISE EXCEPTION 'row % of host % differs from the row the server holds under that number',\n"
            "        NEW.seq, NEW.host_id USING ERRCODE = 'KT002';\n"
            "    END IF;\n"
            "    RETURN NEW;\n"
            "  END IF;\n"
            "  IF NEW.seq = 1 THEN\n"
            "    before := repeat('0', 64);\n"
            "  ELSE\n"
            "    SELECT a.hash INTO before FROM kt_central.audit a WHERE a.host_id = NEW.host_id AND a.seq = NEW.seq - "
            "1;\n"
            "    IF NOT FOUND THEN\n"
            "      RAISE EXCEPTION 'row % of host % arrives before row %', NEW.seq, NEW.host_id, NEW.seq - 1\n"
            "        USING ERRCODE = 'KT001';\n"
            "    END IF;\n"
            "  END IF;\n"
            "  IF NEW.prev_hash <> before THEN\n"
            "    RAISE EXCEPTION 'row % of host % does not continue the chain of the rows before it',\n"
            "      NEW.seq, NEW.host_id USING ERRCODE = 'KT002';\n"
            "  END IF;\n"
            "  NEW.received_at := now();\n"
            "  RETURN NEW;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.audit_check() FROM PUBLIC"),
        // Runs with the schema owner's rights too: a host may not write results itself.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.audit_to_results() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "BEGIN\n"
            "  INSERT INTO kt_central.results (host_id, booth, cand_no, ward, votes, seq, time_utc, host_name)\n"
            "  VALUES (NEW.host_id, NEW.booth, NEW.cand_no, NEW.ward, NEW.new_votes, NEW.seq, NEW.time_utc,\n"
            "          NEW.host_name)\n"
            "  ON CONFLICT (host_id, booth, cand_no) DO UPDATE\n"
            "    SET ward = EXCLUDED.ward, votes = EXCLUDED.votes, seq = EXCLUDED.seq,\n"
            "        time_utc = EXCLUDED.time_utc, host_name = EXCLUDED.host_name\n"
            "    WHERE kt_central.results.seq < EXCLUDED.seq;\n"
            "  RETURN NULL;\n"
            "END\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.audit_to_results() FROM PUBLIC"),
        // How far the server holds a host's trail (the last row's number and hash), for the forwarder
        // to go on from there after a restart. The rows arrive in order (audit_check refuses a gap),
        // so the highest number is the last of an unbroken run. A host may ask this and read
        // nothing else.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION kt_central.confirmed_row(p_host uuid, OUT seq bigint, OUT hash text) "
            "LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
            "  SELECT a.seq, a.hash FROM kt_central.audit a WHERE a.host_id = p_host ORDER BY a.seq DESC LIMIT 1\n"
            "$body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION kt_central.confirmed_row(uuid) FROM PUBLIC"),
        QStringLiteral("CREATE OR REPLACE TRIGGER audit_check BEFORE INSERT ON kt_central.audit "
                       "FOR EACH ROW EXECUTE FUNCTION kt_central.audit_check()"),
        QStringLiteral("CREATE OR REPLACE TRIGGER audit_to_results AFTER INSERT ON kt_central.audit FOR EACH ROW "
                       "WHEN (NEW.kind = 'count' AND NEW.cand_no IS NOT NULL AND NEW.new_votes IS NOT NULL) "
                       "EXECUTE FUNCTION kt_central.audit_to_results()"),
        QStringLiteral("COMMENT ON SCHEMA kt_central IS '%1'").arg(marker()),
    };
}

QStringList CentralSchema::grantStatements(const QString &role)
{
    const QString r = quotedIdentifier(role);
    return {
        QStringLiteral("GRANT USAGE ON SCHEMA kt_central TO %1").arg(r),
        QStringLiteral("GRANT INSERT ON kt_central.audit TO %1").arg(r),
        QStringLiteral("GRANT EXECUTE ON FUNCTION kt_central.confirmed_row(uuid) TO %1").arg(r),
    };
}
