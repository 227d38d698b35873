# Fetches one published npm package into a download cache and checks its SHA-256. A registry that
# does not answer must not leave configure waiting in silence, so the fetch says what it fetches,
# runs under a deadline and fails with what to do instead.
#
# Also runs as a script (cmake -P), for its test: -DNPM_PACKAGE= -DNPM_FILE= -DNPM_SHA256= [-DNPM_TIMEOUT=].

# ravu_fetch_npm_package (PACKAGE FILE SHA256 TIMEOUT): FILE is the tarball `npm pack PACKAGE` writes.
function(ravu_fetch_npm_package package file sha256 timeout)
  if(EXISTS ${file})
    file(SHA256 ${file} actual)
    if(actual STREQUAL sha256)
      return()
    endif()
  endif()
  find_program(NPM_PROGRAM npm REQUIRED)
  get_filename_component(cache ${file} DIRECTORY)
  file(MAKE_DIRECTORY ${cache})
  message(NOTICE "-- Fetching ${package} from the npm registry (at most ${timeout} s)")
  # npm's own retries would outlast the deadline; one try, then our message.
  execute_process(COMMAND ${NPM_PROGRAM} pack ${package} --pack-destination ${cache}
                          --fetch-retries=0 --fetch-timeout=${timeout}000 --no-audit --no-fund
    TIMEOUT ${timeout} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE npm_error)
  set(actual "")
  if(EXISTS ${file})
    file(SHA256 ${file} actual)
  endif()
  if(NOT actual STREQUAL sha256)
    file(REMOVE ${file})
    string(STRIP "${npm_error}" npm_error)
    message(FATAL_ERROR "${package} could not be fetched from the npm registry (npm: ${result}), or its SHA-256 differs.\n"
      "Check that the registry is reachable (`npm config get registry` names it; `npm view ${package}` tries it), "
      "or place the package's tarball, SHA-256 ${sha256}, at ${file}, then configure again.\n${npm_error}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND NPM_PACKAGE)
  if(NOT NPM_TIMEOUT)
    set(NPM_TIMEOUT 30)
  endif()
  ravu_fetch_npm_package(${NPM_PACKAGE} ${NPM_FILE} ${NPM_SHA256} ${NPM_TIMEOUT})
endif()
