# Shared by the toolchain files whose libraries a build-deps script makes (tools/windows,
# tools/web). brumvik_deps_prefix(VAR SCRIPT PLATFORM) sets VAR to the libraries' folder: the
# CMake variable VAR, else the environment variable VAR, else SCRIPT's answer to --prefix; fails
# unless the libraries are there; and hands the folder on to try_compile, which reads the
# toolchain file again in a project of its own.
macro(brumvik_deps_prefix var script platform)
  if(NOT ${var})
    set(${var} "$ENV{${var}}")
  endif()
  if(NOT ${var})
    execute_process(COMMAND bash ${script} --prefix
      OUTPUT_VARIABLE ${var} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE prefix_status)
    if(NOT prefix_status EQUAL 0)
      message(FATAL_ERROR "${script} --prefix failed")
    endif()
  endif()
  if(NOT EXISTS "${${var}}/lib")
    message(FATAL_ERROR "No libraries for ${platform} in ${${var}}: run ${script} first")
  endif()
  set(ENV{${var}} "${${var}}")
endmacro()
