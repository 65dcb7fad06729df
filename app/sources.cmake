# app sources of the program.
set(VELMORIN_APP_SOURCES
)
