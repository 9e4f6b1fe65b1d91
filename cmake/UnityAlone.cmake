# Units a unity build compiles alone, each beside the name it shares with another unit
# of its folder (a helper or constant of its own that would meet the other one's in a
# batch), and the tests that open a namespace for the whole unit. Renaming the helper
# specifically lets a unit join the batches again.

set(TESMAR_UNITY_ALONE_tesmar_platform
    CardReaderDevice.cpp # loadLibrary, loaded, state
    ColumnStore.cpp # fail
    DataPacket.cpp # decode
    FormRegistry.cpp # registry
    IdCardDevice.cpp # loadLibrary, loaded, state
)
set(TESMAR_UNITY_ALONE_tesmar_controls
    DataTreeList.cpp # FlagGuard
)
set(TESMAR_UNITY_ALONE_tesmar_foundation
    ClientGetServerMethord.cpp # Kind, fail
    DBPackageSave.cpp # dateTimeText
    ReadCard.cpp # fail, reader
    TextExport.cpp # failed
    XlsExport.cpp # failed, kCellTextMax
)
set(TESMAR_UNITY_ALONE_tesmar_reports
    ReportPageFile.cpp # readCell, refExists, writeCell
)
set(TESMAR_UNITY_ALONE_tesmar_dictionary
    BEFindList.cpp # param
    BaseEdit.cpp # ClientModule, cell, isOpen
    EditBuilder.cpp # FirstTop, isOpen
    F_SuperFind.cpp # isoDate, wholeNumber
    GridStyle.cpp # SelField, rowText
)
set(TESMAR_UNITY_ALONE_tesmar_shell
    F_LoginS.cpp # dataFile, waitMs
    F_Main.cpp # text
    F_SHOPPRI.cpp # column, text
    F_SysSet.cpp # named
    LoginCommon.cpp # focusBox
)
set(TESMAR_UNITY_ALONE_tesmar_payments
    AppKeyFile.cpp # logReason
    CheckoutModel.cpp # optionOn
    CostCashTabsLayout.cpp # label, lineEdit
    F_RPT_Alipay.cpp # Refund
    F_RPT_OskelPay.cpp # Refund
    F_SmsSend.cpp # Memo
)
set(TESMAR_UNITY_ALONE_tesmar_members
    BalanceAdjustForm.cpp # redLabel
    BalanceChangeText.cpp # whole
    F_AmtChange.cpp # kSetup
    F_BatchCharge.cpp # button, whole
    F_ChargeJC_TC.cpp # button, caption
    F_ClearJF.cpp # button, whole
    F_ComingCall.cpp # BalanceHeight, CallNumberKey, hasRow
    F_JCChange.cpp # kSetup
    F_JFChange.cpp # kSetup
    F_JFDH.cpp # button, whole
    F_MoveAmt.cpp # kSetup
    F_Start.cpp # button, lookupBox
    F_T_L_CLENTLEVEL.cpp # ShopTable, button
    F_T_L_CLIENT.cpp # BalanceHeight, ClientSelID, isEditing, isOpen, userId
    F_T_L_GOODS_JC.cpp # ShopTable, button
)
set(TESMAR_UNITY_ALONE_tesmar_sales
    F_CostJC.cpp # button, named, optionOn
    F_JSCost.cpp # g_clock, g_nextTimerId
    F_Sale.cpp # EditableColumns, GoodsProcedure, button, named
    F_SaleTouch.cpp # GoodsProcedure, yuan
    SaleCheckout.cpp # numberAt, textAt
    SaleHangup.cpp # TimeFormat, numberAt, textAt
)
set(TESMAR_UNITY_ALONE_tesmar_stock
    F_SelGoods.cpp # MakeButton
)
# using namespace at file scope
set(TESMAR_UNITY_ALONE_tests_controls EditorsTest.cpp GalleryTest.cpp GridPrinterTest.cpp)
set(TESMAR_UNITY_ALONE_tests_platform DataProtectionTest.cpp ServiceStateTest.cpp)
