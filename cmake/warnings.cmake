add_compile_options(-Wall -Wextra)
# Warnings fail this project's own builds, not those of a project that adds
# it with add_subdirectory (its compiler and flags may warn where ours do not).
if(PROJECT_IS_TOP_LEVEL)
  add_compile_options(-Werror)
endif()
