# Writes a C++ source that holds every migration step as strings, in file-name order: the
# SQL of NNNN_name.sql for both backends, or PostgreSQL's own from postgresql/NNNN_name.sql
# when that file exists.
# Run as a script: cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.sql;b.sql> -DPOSTGRES_DIR=<dir>
#   -P embed_migrations.cmake
set(body "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} sql)
  set(postgres_sql "${sql}")
  if(EXISTS ${POSTGRES_DIR}/${name})
    file(READ ${POSTGRES_DIR}/${name} postgres_sql)
  endif()
  string(APPEND body "    {\"${name}\", R\"orvane_sql(${sql})orvane_sql\",\n"
                     "     R\"orvane_sql(${postgres_sql})orvane_sql\"},\n")
endforeach()
file(GLOB postgres_only ${POSTGRES_DIR}/*.sql)
foreach(extra IN LISTS postgres_only)
  get_filename_component(name ${extra} NAME)
  set(found FALSE)
  foreach(input IN LISTS INPUTS)
    get_filename_component(step ${input} NAME)
    if(step STREQUAL name)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "migrations/postgresql/${name} has no step of the same name")
  endif()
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
