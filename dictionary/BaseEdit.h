#pragma once

#include "foundation/BaseFormStyle.h"
#include "platform/FieldValue.h"
#include "platform/FormRegistry.h"

#include <QHash>
#include <QString>
#include <QStringList>

class DBPkg;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TMycxDBLookupEdit;

namespace platform {
class MemDataSet;
}

// The generic edit form: one row of any module described in the dictionary. Opened
// modally by class name with Params "ModName" (the table) and "SelID" (the row's ID,
// blank for a new row); closes with modal result 1 after a save with OK, and a new row
// then leaves its ID in Params "SelID". The editors come from the module's edit layout.
//
// The virtual operations let the business edit forms change the controls, checks,
// stamping and reactions. They run only after the whole object exists, so the creation
// steps are not in the constructor: a form made by class name is completed by the
// factory of RegisterEditFormClass (or, at the latest, when it first shows).
class TfrmBaseEdit : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmBaseEdit(QWidget *parent = nullptr);
    ~TfrmBaseEdit() override;

    // The creation steps (module, data, controls, defaults, caption, the row); runs once.
    void FormCreateEdit();
    bool isCreated() const { return m_created; }

    QString ModName;
    DBPkg *pData = nullptr; // the edited row, owned by the form
    DBPkg *pDD = nullptr; // the module's cached edit layout (not owned)
    bool bEdit = false;
    int MaxX = 0;
    int MaxY = 0;

    QWidget *pnlClient = nullptr;
    QWidget *pnlButtom = nullptr;
    QToolButton *btnOK = nullptr;
    QMenu *btnOKMenu = nullptr;
    QAction *mnuSaveNew = nullptr;
    QAction *mnuCopySaveNew = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnIC = nullptr;
    platform::MemDataSet *cdsCopy = nullptr;

    // The nine operations descendants replace, in this order.
    virtual void MakeControl();
    virtual bool CheckSaveSelf();
    virtual bool CheckSame();
    virtual void SetValueSelf();
    virtual void SetPosition();
    virtual void MakeLabel();
    virtual void cdsAfterInsert(platform::MemDataSet *DataSet);
    virtual void dsDataChange(QObject *Sender, const QString &Field);
    virtual void SetPageChangeNotify();
    // Statements of a descendant's own data that are saved with the row, in the same
    // transaction after the row's own statements; none in the base, which then saves the
    // row alone.
    virtual QStringList SaveStatementsSelf();

    bool CheckSave();
    void SetValue();
    void MakeDefVal();
    void SetSaveEnabled();
    void SetAllFKEdit();
    void SetAllHint();
    void SetArea();
    void SetPassword();
    void SetSensitive();
    void SetImg();

    void btnOKClick();
    void btnCancelClick();
    void btnICClick();
    void mnuSaveNewClick();
    void mnuCopySaveNewClick();
    void cbxButtonClick(TMycxDBLookupEdit *Sender);
    void cbxProvincePropertiesChange();
    void imgDblClick(QWidget *Sender);
    void LblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFrame();
    bool openRow();
    bool openNewRow();
    bool saveRow();
    void afterSavedForNew();
    void copyIntoNewRow();
    void commitEditors();
    void watchDataChanges();
    void rowChanged();
    bool moduleRowValue(const char *field, platform::Value *value) const;
    platform::Value fieldValue(const QString &name) const;
    bool setField(const QString &name, const platform::Value &value);

    bool m_created = false;
    QHash<QString, platform::Value> m_seen; // the row's values at the last change event
};

// Registers an edit form class by name with a factory that completes its creation.
template <typename Form> void RegisterEditFormClass(const QString &className)
{
    platform::RegisterFormClass(className, [](QWidget *parent) -> QWidget * {
        auto *form = new Form(parent);
        form->FormCreateEdit();
        return form;
    });
}
