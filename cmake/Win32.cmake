# The Windows build, cross-compiled with cmake/mingw-i686.cmake: the Win32
# backend of platform/, zlib from the mingw package, GoogleTest from its
# source, and the build-time generators of a native build of this tree.

# The benchmarks measure the Linux program.
set(TOCSAL_BENCH OFF CACHE BOOL "" FORCE)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Windows XP's API level.
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 WIN32_LEAN_AND_MEAN NOMINMAX)

if(TOCSAL_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The generators (boxtool, embed, tunec, ...) run on the build machine, so
# they come from a native build of the same sources, which writes
# TocsalHostTools.cmake into its build folder.
set(TOCSAL_HOST_BUILD "" CACHE PATH "A native build folder of this tree (its generators are used)")
if(NOT TOCSAL_HOST_BUILD)
  foreach(candidate build-test build)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${candidate}/TocsalHostTools.cmake)
      set(TOCSAL_HOST_BUILD ${PROJECT_SOURCE_DIR}/${candidate})
      break()
    endif()
  endforeach()
endif()
if(NOT EXISTS ${TOCSAL_HOST_BUILD}/TocsalHostTools.cmake)
  message(FATAL_ERROR "The Windows build needs the generators of a native build: build the tree for "
                      "Linux first (scripts/test or cmake --build build), then pass -DTOCSAL_HOST_BUILD=<its folder>.")
endif()
include(${TOCSAL_HOST_BUILD}/TocsalHostTools.cmake)
foreach(tool ${TOCSAL_HOST_TOOLS})
  # Native programs: never through the emulator.
  set_target_properties(${tool} PROPERTIES CROSSCOMPILING_EMULATOR "")
endforeach()

# The test programs that run under Wine, and the cases of each that need
# what Windows does not have yet (a window on screen, sound, the native
# tools run as child processes).
set(TOCSAL_WIN32_TESTS common support language itembox textpicture shell clock platform cleantemp dials tunes help win32)
# Test files that need the toolkit or POSIX processes.
set(TOCSAL_WIN32_LEAVE_OUT_test_platform application_test.cpp instancechannel_test.cpp)
set(TOCSAL_WIN32_LEAVE_OUT_test_support hostilefiles_test.cpp)
set(TOCSAL_WIN32_LEAVE_OUT_test_clock devicepixels_test.cpp)
# The chime cases play in real time through the MCI sequencer here (the
# test MIDI mapper hears them): left out are those that take minutes
# (sequences, watches) or most of half a minute and are covered by
# test_win32sound's hour (strokes back to back, a style change), and the one
# that sets the chime file's time with utime, which fails here. Those that
# listen to the synthesizer's audio skip themselves where the backend
# renders none (MidiDeviceRendersAudio).
set(TOCSAL_WIN32_SKIP_test_clock
    "ChimeTest.SequencesByStyleSetAndTime:ChimeTest.ShipsBellsCountTheWatches:\
ChimeTest.ChimeStartsWithinATickAndStrokesFollowBackToBack:ChimeTest.AStyleChangeRestartsTheChimeInTheNewStyle:\
ChimeTest.TheChimeFileIsWrittenOnceForARunOfStrokes")
set(TOCSAL_WIN32_SKIP_test_tunes "TuneCompiler.CommandWritesOnePartFilePerPartNamedAfterTheScore")
set(TOCSAL_WIN32_SKIP_test_language "LanguageTool.GermanFileBuiltAndInstalledTranslatesTheProgram")
# Cases that read a file while another open holds it exclusively, write into
# a read-only folder, copy the run bit or tell names apart by letter case:
# Linux's rules, where Windows has its own (covered by test_win32).
set(TOCSAL_WIN32_SKIP_test_support
    "ScramblerTest.ToolWritesLiteralsThatUnscramble:PathsTest.RemoveFileLeavesFileLockedByAnotherProcess:\
PathsTest.CopyFileOver:PathsTest.CopyFileOverFailsOnTargetInUse:DataFolders.SaveFailsWhenOldFileIsHeldElsewhere:\
DataFolders.SaveFailsInReadOnlyFolder:AlreadyRunningTest.SecondInstanceSeesTheFirstUntilItDies:\
DataPathTest.FoldersFromTheEnvironmentAreTakenAsTheyAre")
# The test's helper sets no times on folders there.
set(TOCSAL_WIN32_SKIP_test_cleantemp "CleanTempTest.OnlyZmpFilesOfTheFolderItselfAreTouched")
set(TOCSAL_WIN32_SKIP_test_shell "SettingsTest.AFileNamedInOtherLetterCaseIsReadAndSavedInto")
set(TOCSAL_WIN32_SKIP_test_help "ShowHelpTest.PageLockedByAnotherProcessShowsFileInUse")
# Test programs that play chimes: the MCI sequencer plays through the
# test-only MIDI mapper (tests/win32/fakemidimap), which its build puts
# beside them, chosen over Wine's own for them alone.
set(TOCSAL_WIN32_FAKE_MIDI test_clock test_win32sound)
# Test programs whose forms show their windows on the Windows stage's one
# display: they take turns on it with the other tests that show windows, so
# that none takes the keyboard or the mouse from another.
set(TOCSAL_WIN32_ON_DISPLAY test_shell test_clock test_support test_platform)
function(tocsal_win32_test name)
  set(filter "*")
  if(DEFINED TOCSAL_WIN32_SKIP_${name})
    set(filter "*:-${TOCSAL_WIN32_SKIP_${name}}")
  endif()
  set(environment "WINEDEBUG=-all")
  if(name IN_LIST TOCSAL_WIN32_FAKE_MIDI)
    add_dependencies(${name} fakemidimap)
    # One variable only: a list would be split apart on its way into the
    # discovered tests (scripts/test-windows sets WINEDEBUG for the run).
    set(environment "WINEDLLOVERRIDES=midimap=n")
  endif()
  set(display "")
  if(name IN_LIST TOCSAL_WIN32_ON_DISPLAY)
    set(display RESOURCE_LOCK wine_display)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "${filter}"
    PROPERTIES ENVIRONMENT "${environment}" ${display})
endfunction()

# The zip for users: Tocsal.exe alone (static runtime, no DLL beside it),
# stripped. `cmake --build build-win --target package`.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Tocsal)
set(CPACK_PACKAGE_FILE_NAME Tocsal-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
