# Sources made at build time from readable text, added to the module's objects.

# The message table: foundation/messages.txt packed by our own packer.
add_executable(qx_msgpack ${CMAKE_SOURCE_DIR}/tools/msgpack/main.cpp)
target_include_directories(qx_msgpack PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(qx_msgpack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(QX_FUZZ)
  # A build tool, linked without libFuzzer: no coverage hooks.
  target_compile_options(qx_msgpack PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
# A sanitizer build instruments the packer too; it runs at build time, leaks are not its concern.
set(QX_MESSAGES_TXT ${CMAKE_SOURCE_DIR}/foundation/messages.txt)
set(QX_MESSAGES_CPP ${CMAKE_BINARY_DIR}/generated/messages_table.cpp)
add_custom_command(
  OUTPUT ${QX_MESSAGES_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qx_msgpack> ${QX_MESSAGES_TXT} ${QX_MESSAGES_CPP}
  DEPENDS qx_msgpack ${QX_MESSAGES_TXT}
  COMMENT "Packing the message texts"
  VERBATIM)
target_sources(qxcore_obj PRIVATE ${QX_MESSAGES_CPP})
