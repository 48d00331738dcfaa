#pragma once
// A PostgreSQL server of its own for tests and benchmarks: a cluster made by
// initdb in a temporary folder, trust authentication, reached only through a
// Unix socket in that folder, stopped and removed at the end. The server
// refuses to run as root: a root process runs it as the user postgres.
#include <string>

namespace dosber::testing {

class pgserver {
 public:
  // durable: the server syncs its writes to the disk as a real one does
  // (benchmarks); otherwise it does not (tests). Throws std::runtime_error,
  // with the server's log, when it cannot be started.
  explicit pgserver(bool durable = false);
  ~pgserver();
  pgserver(const pgserver&) = delete;
  pgserver& operator=(const pgserver&) = delete;

  // "host=<socket folder> dbname=dosber user=postgres".
  const std::string& conninfo() const { return conninfo_; }
  // Stops the server now (the server gone away), and starts it again on
  // the same data (the server back).
  void stop();
  void restart();
  // "host=<socket folder> dbname=<database> user=<user>".
  std::string conninfoof(const std::string& user, const std::string& database = "dosber") const;
  // Runs SQL as the owner (postgres) with psql; its output, or throws with it.
  std::string sql(const std::string& statements, const std::string& database = "dosber") const;

 private:
  void start(bool durable);
  std::string folder_, bin_, conninfo_;
  bool running_ = false, durable_ = false;
};

// The folder that holds initdb and pg_ctl: the newest
// /usr/lib/postgresql/<version>/bin, else pg_config's, else one on the PATH;
// empty when there is none.
std::string postgresbindir();

}  // namespace dosber::testing
