# Writes a C++ source that holds every migration file as a string, in file-name order.
# Run as a script: cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.sql;b.sql> -P embed_migrations.cmake
set(body "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} sql)
  string(APPEND body "    {\"${name}\", R\"orvane_sql(${sql})orvane_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from service/migrations/ at build time. Do not edit.
#include \"db/migrations.h\"

namespace orvane::service::db {

const std::vector<Migration>& embedded_migrations() {
  static const std::vector<Migration> migrations = {
${body}  };
  return migrations;
}

} // namespace orvane::service::db
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
