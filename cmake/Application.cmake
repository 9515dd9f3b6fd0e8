# The application's own code: one library, since its parts reach each other
# through the delegate and the voucher opener; main.cpp alone makes the binary.
quor_library(quor_application FOLDERS book app accounts vouchers printing
  LINK quor_platform_ui quor_resources)
# The book (schema) version the start-up compares with db_settings.dbVersion.
target_compile_definitions(quor_application PRIVATE QUOR_BOOK_VERSION="${QUOR_BOOK_VERSION}")
# The version the update check compares with the newest one published.
target_compile_definitions(quor_application PRIVATE QUOR_VERSION="${PROJECT_VERSION}")
get_target_property(app_sources quor_application SOURCES)
list(FILTER app_sources EXCLUDE REGEX "/app/main\\.cpp$")
set_property(TARGET quor_application PROPERTY SOURCES ${app_sources})

add_executable(quor ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(quor PRIVATE quor_application)

# Pictures of every window on the template book, for a person to look at the
# whole application at once: `cmake --build <build> --target screens` writes
# them into <build>/screens.
add_executable(quor_screens ${PROJECT_SOURCE_DIR}/tools/screens/Screens.cpp)
target_link_libraries(quor_screens PRIVATE quor_application)
add_custom_target(screens
  COMMAND quor_screens ${CMAKE_BINARY_DIR}/screens
  DEPENDS quor_screens
  COMMENT "Pictures of every window in ${CMAKE_BINARY_DIR}/screens"
  USES_TERMINAL)
