# The Windows build, cross-compiled with scripts/windows/toolchain-mingw64.cmake
# against the dependency prefix of scripts/windows/deps (KORVEL_WIN_DEPS).

# UTF-16 Windows calls throughout; no min/max macros in our way.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
# mingw's GCC 12 warns falsely about "text" + std::string at -O2 (GCC bug 105329).
add_compile_options(-Wno-restrict)

# Header-only libraries, copied into the prefix from Debian's sources.
find_path(KORVEL_CLI11_INCLUDE CLI/CLI.hpp REQUIRED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${KORVEL_CLI11_INCLUDE})
find_path(KORVEL_HTTPLIB_INCLUDE httplib.h REQUIRED)
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB INTERFACE ${KORVEL_HTTPLIB_INCLUDE})
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32)

# pkg-config (libxlsxwriter) answers from the Windows prefix only, never with the host's libraries.
find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} ${KORVEL_WIN_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run from the output folder: the DLLs they load sit beside them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE KORVEL_LIBSTDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE KORVEL_LIBGCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(KORVEL_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_file(KORVEL_CURL_DLL NAMES libcurl.dll libcurl-4.dll PATH_SUFFIXES bin REQUIRED)
find_file(KORVEL_SQLITE_DLL libsqlite3-0.dll PATH_SUFFIXES bin REQUIRED)
find_file(KORVEL_XLSXWRITER_DLL libxlsxwriter.dll PATH_SUFFIXES bin REQUIRED)
find_file(KORVEL_ZLIB_DLL zlib1.dll PATH_SUFFIXES bin REQUIRED)
set(KORVEL_RUNTIME_DLLS ${KORVEL_LIBSTDCXX_DLL} ${KORVEL_LIBGCC_DLL} ${KORVEL_WINPTHREAD_DLL} ${KORVEL_CURL_DLL}
    ${KORVEL_SQLITE_DLL} ${KORVEL_XLSXWRITER_DLL} ${KORVEL_ZLIB_DLL})
file(COPY ${KORVEL_RUNTIME_DLLS} DESTINATION ${KORVEL_OUTPUT_DIR})

# Programs the build itself runs (the database tool, test discovery, ctest) run
# under Wine, finding those DLLs in the output folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/windows/wine-run ${KORVEL_OUTPUT_DIR})

# The window's Qt: its DLLs, the plugins it loads and a qt.conf that makes Qt look for them
# beside the program, as in the zip.
if(KORVEL_BUILD_GUI)
  set(KORVEL_QT_DLLS)
  foreach(module Core Gui Widgets)
    find_file(KORVEL_QT_${module}_DLL Qt6${module}.dll PATH_SUFFIXES bin REQUIRED)
    list(APPEND KORVEL_QT_DLLS ${KORVEL_QT_${module}_DLL})
  endforeach()
  file(COPY ${KORVEL_QT_DLLS} DESTINATION ${KORVEL_OUTPUT_DIR})
  foreach(plugin platforms/qwindows styles/qwindowsvistastyle)
    get_filename_component(kind ${plugin} DIRECTORY)
    file(COPY ${KORVEL_WIN_DEPS}/plugins/${plugin}.dll DESTINATION ${KORVEL_OUTPUT_DIR}/${kind})
  endforeach()
  file(CONFIGURE OUTPUT ${KORVEL_OUTPUT_DIR}/qt.conf
       CONTENT "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
endif()

# Every shipped program carries the icon, a version resource (product, version, description,
# copyright) and an application manifest: run as the user (asInvoker), per-monitor DPI
# awareness v2, Windows 10 and 11; a window program also asks for common controls v6.
function(korvel_windows_resources target description)
  set(KORVEL_RC_TARGET ${target})
  set(KORVEL_RC_DESCRIPTION ${description})
  set(KORVEL_RC_ICON ${PROJECT_SOURCE_DIR}/data/icons/korvel.ico)
  set(KORVEL_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(KORVEL_RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(KORVEL_RC_COMMON_CONTROLS "")
  get_target_property(window ${target} WIN32_EXECUTABLE)
  if(window)
    set(KORVEL_RC_COMMON_CONTROLS [=[  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
]=])
  endif()
  set(folder ${CMAKE_BINARY_DIR}/resources)
  set(KORVEL_RC_MANIFEST ${folder}/${target}.manifest)
  # configure_file writes only on change, so a new configure does not relink every program.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${KORVEL_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  set_source_files_properties(${folder}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KORVEL_RC_MANIFEST};${KORVEL_RC_ICON}")
endfunction()

# The installer's settings for makensis (packaging/windows/korvel.nsi, run by scripts/build-windows).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/installer.nsh CONTENT [=[
!define KORVEL_VERSION "@PROJECT_VERSION@"
!define KORVEL_PRODUCT_NAME "@KORVEL_PRODUCT_NAME@"
!define KORVEL_PUBLISHER "@KORVEL_COPYRIGHT_HOLDER@"
!define KORVEL_COPYRIGHT "Copyright © @KORVEL_COPYRIGHT_YEAR@ @KORVEL_COPYRIGHT_HOLDER@"
!define KORVEL_ICON "@PROJECT_SOURCE_DIR@/data/icons/korvel.ico"
]=] @ONLY)
