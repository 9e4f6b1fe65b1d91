#include "foundation/AppVar.h"

Pkg *AppInfo = nullptr;
Pkg *Params = nullptr;
Pkg *AccOpt = nullptr;
Pkg *SysSQLArgs = nullptr;

QString LastErrMsg;
const QString ReadFailMsg = QStringLiteral("数据读取失败，请联系管理员！");

namespace {

template <typename T> void createOnce(T *&object)
{
    if (!object)
        object = new T;
}

} // namespace

void InitGlobalObjects()
{
    createOnce(Params);
    createOnce(SysSQLArgs);
    createOnce(AppInfo);
    createOnce(AccOpt);
}

void ReleaseGlobalTexts()
{
    LastErrMsg.clear();
}
