# The application's parts, one library each, linked in their layer order:
# a part uses only what lies below it, so an include of a part above fails to
# link. The vouchers install the opener of their windows from a static object,
# so all of their objects are linked in. main.cpp alone makes the binary.
quor_library(quor_book FOLDERS book LINK quor_platform_ui)
quor_library(quor_printing FOLDERS printing LINK quor_book)
quor_library(quor_accounts FOLDERS accounts LINK quor_printing)
quor_library(quor_vouchers FOLDERS vouchers LINK quor_accounts)
quor_library(quor_application FOLDERS app
  LINK "$<LINK_LIBRARY:WHOLE_ARCHIVE,quor_vouchers>" quor_resources)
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
