# Units a unity build compiles alone, each beside the name it shares with another unit
# of its folder (a helper or constant of its own that would meet the other one's in a
# batch). Renaming the helper specifically lets a unit join the batches again.

set(TESMAR_UNITY_ALONE_tesmar_reports
    ReportPageFile.cpp # MinCellRecord, readCell, refExists, writeCell
)
