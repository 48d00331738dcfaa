#pragma once
// The register's schema in PostgreSQL, as the database's owner creates it
// (register setup). Clerks are members of the role dosber_clerk: they may
// call the two functions that reserve serials and enter documents, and read
// three views; they may not write a table. The functions run as the owner
// (SECURITY DEFINER, a fixed search_path) and fill in what the server
// knows: the login, its own time and the client's address. Triggers refuse
// to change or remove entries, to turn a counter back or to move the chain's
// head other than by one entry, to everyone but the owner.

namespace dosber {

// Run in one transaction; every statement may run again on a register
// already set up (the functions, views, triggers and grants are made anew,
// the tables and their rows kept).
inline constexpr const char* pg_setup_sql = R"SQL(
CREATE SCHEMA IF NOT EXISTS dosber;
CREATE TABLE IF NOT EXISTS dosber.meta (version integer NOT NULL);
INSERT INTO dosber.meta (version) SELECT 3 WHERE NOT EXISTS (SELECT 1 FROM dosber.meta);
CREATE TABLE IF NOT EXISTS dosber.serials (
  year integer PRIMARY KEY,
  last bigint NOT NULL
);
CREATE TABLE IF NOT EXISTS dosber.reservations (
  year integer NOT NULL,
  first bigint NOT NULL,
  last bigint NOT NULL,
  login text NOT NULL,
  reserved_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (year, first)
);
CREATE TABLE IF NOT EXISTS dosber.entries (
  position bigint PRIMARY KEY,
  serial text NOT NULL UNIQUE,
  serial_year integer NOT NULL,
  serial_number bigint NOT NULL,
  issued_at text NOT NULL,
  login text NOT NULL,
  client_address text NOT NULL,
  os_user text NOT NULL,
  host text NOT NULL,
  kind text NOT NULL CHECK (kind IN ('card', 'person-cards', 'summary', 'restore')),
  azon text NOT NULL,
  nev text NOT NULL,
  archive_year integer,
  company_folder text,
  path text NOT NULL,
  sha256 text NOT NULL CHECK (length(sha256) = 64),
  pages integer NOT NULL CHECK (pages >= 0),
  note text NOT NULL DEFAULT '',
  format integer NOT NULL,
  prev_hash text NOT NULL CHECK (length(prev_hash) = 64),
  entry_hash text NOT NULL UNIQUE CHECK (length(entry_hash) = 64),
  UNIQUE (serial_year, serial_number)
);
CREATE INDEX IF NOT EXISTS entries_sha256 ON dosber.entries (sha256);
CREATE INDEX IF NOT EXISTS entries_azon ON dosber.entries (azon);
CREATE TABLE IF NOT EXISTS dosber.head (
  id integer PRIMARY KEY CHECK (id = 1),
  position bigint NOT NULL,
  hash text NOT NULL
);
INSERT INTO dosber.head (id, position, hash) VALUES (1, 0, repeat('0', 64)) ON CONFLICT (id) DO NOTHING;
-- A document's signature (schema 3): the entries made before read as unsigned.
ALTER TABLE dosber.entries
  ADD COLUMN IF NOT EXISTS signed_document boolean NOT NULL DEFAULT false,
  ADD COLUMN IF NOT EXISTS signer text NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS signer_sha256 text NOT NULL DEFAULT ''
    CHECK (signer_sha256 = '' OR length(signer_sha256) = 64);

-- A field of the canonical form: its length in bytes, ":" and its text.
CREATE OR REPLACE FUNCTION dosber.field(v text) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
  AS $$ SELECT octet_length(coalesce(v, ''))::text || ':' || coalesce(v, '') $$;

-- An entry's hash: SHA-256 of the canonical form of its own format (2, or
-- 3 with the signature's fields after the others).
CREATE OR REPLACE FUNCTION dosber.hash_of(e dosber.entries) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
  AS $$ SELECT encode(sha256(convert_to('dosber-entry-' || e.format::text || dosber.field(e.position::text)
    || dosber.field(e.serial) || dosber.field(e.issued_at) || dosber.field(e.login)
    || dosber.field(e.client_address) || dosber.field(e.os_user) || dosber.field(e.host)
    || dosber.field(e.kind) || dosber.field(e.azon) || dosber.field(e.nev)
    || dosber.field(e.archive_year::text) || dosber.field(e.company_folder) || dosber.field(e.path)
    || dosber.field(e.sha256) || dosber.field(e.pages::text) || dosber.field(e.note)
    || dosber.field(e.prev_hash)
    || CASE WHEN e.format >= 3 THEN dosber.field(CASE WHEN e.signed_document THEN '1' ELSE '0' END)
         || dosber.field(e.signer) || dosber.field(e.signer_sha256) ELSE '' END, 'UTF8')), 'hex') $$;

-- n serials of the server's current year for the clerk who asks, and the
-- chain's head now. A year without a counter starts after its highest entry.
CREATE OR REPLACE FUNCTION dosber.reserve(n integer)
  RETURNS TABLE (o_year integer, o_first bigint, o_head text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = dosber, pg_temp SET TimeZone FROM CURRENT
  AS $$
DECLARE
  y integer := extract(year FROM clock_timestamp())::integer;
  f bigint;
BEGIN
  IF n IS NULL OR n < 1 OR n > 1000 THEN
    RAISE EXCEPTION 'dosber: from 1 to 1000 serials at a time' USING ERRCODE = '22023';
  END IF;
  INSERT INTO serials AS s (year, last)
    VALUES (y, (SELECT coalesce(max(e.serial_number), 0) FROM entries e WHERE e.serial_year = y) + n)
    ON CONFLICT (year) DO UPDATE SET last = s.last + n
    RETURNING s.last - n + 1 INTO f;
  INSERT INTO reservations (year, first, last, login) VALUES (y, f, f + n - 1, session_user);
  RETURN QUERY SELECT y, f, h.hash FROM head h WHERE h.id = 1;
END $$;

-- A document entered under a serial the same login reserved: the next
-- place in the chain, the server's time, login and the client's address.
-- (The function of schema 2, without the signature, is gone: a clerk's
-- program of that version is told that the register is newer.)
DROP FUNCTION IF EXISTS dosber.enter(text, text, text, text, text, text, integer, text, text, text, integer, text);
CREATE OR REPLACE FUNCTION dosber.enter(p_serial text, p_os_user text, p_host text, p_kind text, p_azon text,
    p_nev text, p_archive_year integer, p_company_folder text, p_path text, p_sha256 text, p_pages integer,
    p_note text, p_signed boolean, p_signer text, p_signer_sha256 text)
  RETURNS TABLE (o_position bigint, o_hash text, o_time text, o_login text, o_address text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = dosber, pg_temp SET TimeZone FROM CURRENT
  AS $$
DECLARE
  y integer;
  num bigint;
  h record;
  e entries;
BEGIN
  IF p_serial IS NULL OR p_serial !~ '^[0-9]{4}/[0-9]{6,18}$' THEN
    RAISE EXCEPTION 'dosber: % is no serial', p_serial USING ERRCODE = '22023';
  END IF;
  y := split_part(p_serial, '/', 1)::integer;
  num := split_part(p_serial, '/', 2)::bigint;
  IF NOT EXISTS (SELECT 1 FROM reservations r
                 WHERE r.year = y AND num BETWEEN r.first AND r.last AND r.login = session_user) THEN
    RAISE EXCEPTION 'dosber: serial % was not reserved by %', p_serial, session_user USING ERRCODE = '42501';
  END IF;
  SELECT * INTO h FROM head WHERE id = 1 FOR UPDATE;
  e.position := h.position + 1;
  e.serial := p_serial;
  e.serial_year := y;
  e.serial_number := num;
  e.issued_at := to_char(clock_timestamp(), 'YYYY-MM-DD"T"HH24:MI:SSTZH:TZM');
  e.login := session_user;
  e.client_address := coalesce(host(inet_client_addr()), '');
  e.os_user := coalesce(p_os_user, '');
  e.host := coalesce(p_host, '');
  e.kind := p_kind;
  e.azon := coalesce(p_azon, '');
  e.nev := coalesce(p_nev, '');
  e.archive_year := p_archive_year;
  e.company_folder := p_company_folder;
  e.path := coalesce(p_path, '');
  e.sha256 := p_sha256;
  e.pages := p_pages;
  e.note := coalesce(p_note, '');
  e.format := 3;
  e.prev_hash := h.hash;
  e.signed_document := coalesce(p_signed, false);
  e.signer := coalesce(p_signer, '');
  e.signer_sha256 := coalesce(p_signer_sha256, '');
  e.entry_hash := hash_of(e);
  INSERT INTO entries SELECT (e).*;
  UPDATE head SET position = e.position, hash = e.entry_hash WHERE id = 1;
  RETURN QUERY SELECT e.position, e.entry_hash, e.issued_at, e.login, e.client_address;
END $$;

-- Refuses a change to everyone but the owner of the schema.
CREATE OR REPLACE FUNCTION dosber.refuse() RETURNS trigger
  LANGUAGE plpgsql SET search_path = dosber, pg_temp
  AS $$
BEGIN
  IF session_user IS DISTINCT FROM (SELECT r.rolname FROM pg_catalog.pg_namespace n
                                    JOIN pg_catalog.pg_roles r ON r.oid = n.nspowner WHERE n.nspname = 'dosber') THEN
    RAISE EXCEPTION 'dosber: % on %.% is refused to %', TG_OP, TG_TABLE_SCHEMA, TG_TABLE_NAME, session_user
      USING ERRCODE = '42501';
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS entries_kept ON dosber.entries;
CREATE TRIGGER entries_kept BEFORE UPDATE OR DELETE ON dosber.entries
  FOR EACH ROW EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS entries_not_truncated ON dosber.entries;
CREATE TRIGGER entries_not_truncated BEFORE TRUNCATE ON dosber.entries
  FOR EACH STATEMENT EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS reservations_kept ON dosber.reservations;
CREATE TRIGGER reservations_kept BEFORE UPDATE OR DELETE ON dosber.reservations
  FOR EACH ROW EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS reservations_not_truncated ON dosber.reservations;
CREATE TRIGGER reservations_not_truncated BEFORE TRUNCATE ON dosber.reservations
  FOR EACH STATEMENT EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS serials_forward ON dosber.serials;
CREATE TRIGGER serials_forward BEFORE UPDATE ON dosber.serials
  FOR EACH ROW WHEN (NEW.last < OLD.last OR NEW.year <> OLD.year) EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS serials_kept ON dosber.serials;
CREATE TRIGGER serials_kept BEFORE DELETE ON dosber.serials
  FOR EACH ROW EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS serials_not_truncated ON dosber.serials;
CREATE TRIGGER serials_not_truncated BEFORE TRUNCATE ON dosber.serials
  FOR EACH STATEMENT EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS head_by_one ON dosber.head;
CREATE TRIGGER head_by_one BEFORE UPDATE ON dosber.head
  FOR EACH ROW WHEN (NEW.position <> OLD.position + 1) EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS head_kept ON dosber.head;
CREATE TRIGGER head_kept BEFORE DELETE ON dosber.head
  FOR EACH ROW EXECUTE FUNCTION dosber.refuse();
DROP TRIGGER IF EXISTS head_not_truncated ON dosber.head;
CREATE TRIGGER head_not_truncated BEFORE TRUNCATE ON dosber.head
  FOR EACH STATEMENT EXECUTE FUNCTION dosber.refuse();

-- What clerks read.
CREATE OR REPLACE VIEW dosber.register AS
  SELECT position, serial, serial_year, serial_number, issued_at, login, client_address, os_user, host, kind, azon,
         nev, archive_year, company_folder, path, sha256, pages, note, format, prev_hash, entry_hash,
         signed_document, signer, signer_sha256
  FROM dosber.entries;
CREATE OR REPLACE VIEW dosber.counters AS SELECT year, last FROM dosber.serials;
CREATE OR REPLACE VIEW dosber.chain_head AS
  SELECT h.position, h.hash, (SELECT max(m.version) FROM dosber.meta m) AS version
  FROM dosber.head h WHERE h.id = 1;

-- The register of an earlier dosber (tables in public, no chain): its
-- entries chained in the order of their serials, its counters taken over.
-- The old tables stay as they are.
DO $$
DECLARE
  r record;
  h record;
  e dosber.entries;
BEGIN
  IF to_regclass('public.dosber_entries') IS NULL OR EXISTS (SELECT 1 FROM dosber.entries) THEN
    RETURN;
  END IF;
  FOR r IN SELECT * FROM public.dosber_entries ORDER BY serial_year, serial_number LOOP
    SELECT * INTO h FROM dosber.head WHERE id = 1;
    e.position := h.position + 1;
    e.serial := r.serial;
    e.serial_year := r.serial_year;
    e.serial_number := r.serial_number;
    e.issued_at := r.issued_at;
    e.login := r.os_user;
    e.client_address := '';
    e.os_user := r.os_user;
    e.host := r.host;
    e.kind := r.kind;
    e.azon := r.azon;
    e.nev := r.nev;
    e.archive_year := r.archive_year;
    e.company_folder := r.company_folder;
    e.path := r.path;
    e.sha256 := r.sha256;
    e.pages := r.pages;
    e.note := '';
    e.format := 3;
    e.prev_hash := h.hash;
    e.signed_document := false;
    e.signer := '';
    e.signer_sha256 := '';
    e.entry_hash := dosber.hash_of(e);
    INSERT INTO dosber.entries SELECT (e).*;
    UPDATE dosber.head SET position = e.position, hash = e.entry_hash WHERE id = 1;
  END LOOP;
  IF to_regclass('public.dosber_serials') IS NOT NULL THEN
    INSERT INTO dosber.serials (year, last) SELECT year, last FROM public.dosber_serials
      ON CONFLICT (year) DO UPDATE SET last = greatest(dosber.serials.last, excluded.last);
  END IF;
END $$;

-- The schema as this version makes it; entries already there keep their format.
UPDATE dosber.meta SET version = 3 WHERE version < 3;

-- Nothing for anyone but the owner, and what clerks need for them.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'dosber_clerk') THEN
    CREATE ROLE dosber_clerk NOLOGIN;
  END IF;
END $$;
REVOKE ALL ON SCHEMA dosber FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA dosber FROM PUBLIC, dosber_clerk;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA dosber FROM PUBLIC, dosber_clerk;
GRANT USAGE ON SCHEMA dosber TO dosber_clerk;
GRANT SELECT ON dosber.register, dosber.counters, dosber.chain_head TO dosber_clerk;
GRANT EXECUTE ON FUNCTION dosber.reserve(integer) TO dosber_clerk;
GRANT EXECUTE ON FUNCTION dosber.enter(text, text, text, text, text, text, integer, text, text, text, integer, text,
  boolean, text, text) TO dosber_clerk;
)SQL";

}  // namespace dosber
