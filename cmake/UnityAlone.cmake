# Units a unity build compiles alone, each beside the name it shares with another unit
# of its folder (a helper or constant of its own that would meet the other one's in a
# batch), as
#   set(TESMAR_UNITY_ALONE_<target> <Unit>.cpp # <shared name>)
# Renaming the helper after its unit lets the unit join the batches again.

# The test main stays a member of its own in the support archive: a program with a main
# of its own (a benchmark) links the archive without pulling in the test one.
set(TESMAR_UNITY_ALONE_tesmar_test_support TestMain.cpp # main
)

set(TESMAR_UNITY_ALONE_tests_platform WorkbookShapesTest.cpp # kStrings, kStyles (WorkbookReaderTest.cpp)
)
