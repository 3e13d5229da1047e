# The libraries of the web build: built for wasm32 by tools/web/build_libs.sh into OFFROAD_WEB_PREFIX,
# header-only ones copied there from the host's packages. Each gets the target name the desktop
# build's packages give it, so the layers link the same names on both builds.
set(OFFROAD_WEB_PREFIX "${CMAKE_BINARY_DIR}/prefix" CACHE PATH "Where the wasm32 libraries are")
set(web_inc ${OFFROAD_WEB_PREFIX}/include)
set(web_lib ${OFFROAD_WEB_PREFIX}/lib)

function(offroad_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_inc};${ARGN}")
endfunction()

# Threads, exception catching (the game catches in many places) and the packaged libc++'s gaps,
# for every object of the module.
add_compile_options(-pthread -fexceptions)
# The coroutines are the same; only their header is the experimental one here.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/compat/libcxx_compat.h")
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

offroad_web_library(SQLite::SQLite3)
set_property(TARGET SQLite::SQLite3 PROPERTY INTERFACE_LINK_LIBRARIES ${web_lib}/libsqlite3.a)
offroad_web_library(ZLIB::ZLIB)
set_property(TARGET ZLIB::ZLIB PROPERTY INTERFACE_LINK_LIBRARIES ${web_lib}/libz.a)
offroad_web_library(PNG::PNG)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ${web_lib}/libpng16.a ZLIB::ZLIB)
offroad_web_library(glm::glm)
offroad_web_library(nlohmann_json::nlohmann_json)
offroad_web_library(CLI11::CLI11)
offroad_web_library(PkgConfig::SNDFILE)
set_property(TARGET PkgConfig::SNDFILE PROPERTY INTERFACE_LINK_LIBRARIES ${web_lib}/libsndfile.a)
set(BULLET_INCLUDE_DIRS ${web_inc}/bullet)
set(BULLET_LIBRARIES ${web_lib}/libBulletSoftBody.a ${web_lib}/libBulletDynamics.a
    ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
offroad_web_library(SDL2::SDL2 ${web_inc}/SDL2)
set_property(TARGET SDL2::SDL2 PROPERTY INTERFACE_LINK_LIBRARIES ${web_lib}/libSDL2.a)
