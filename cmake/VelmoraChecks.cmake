# Registers one check executable of the Qt-free core (tests/support/check.h)
# with CTest. The same sources build natively and, cross-built for Windows,
# run under Wine; such checks link only the core libraries they test.
function(velmora_add_check name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    add_test(NAME ${name} COMMAND ${name})
endfunction()
