#pragma once

#include "foundation/BaseForm.h"
#include "foundation/Pkg.h"

#include <QList>
#include <QtGlobal>

#include <functional>

// Modal results of the program's dialogs, with the values the callers test in
// Params "ModalResult" (1 = confirmed, 2 = cancelled or closed).
enum ModalResultCode {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The base of the program's windows: opens in the middle of the screen, sees key
// presses before its controls do (so Esc closes it from any editor, whatever
// modifiers are held), frees itself when closed, uses "微软雅黑" 9 pt, and carries
// its own bag ParamSelf with "SelfName" = its component name (objectName).
//
// A descendant's constructor is its create step: the base part (ParamSelf) is
// complete before it runs. FormClose and FormKeyDown are virtual; a descendant that
// overrides them calls the base version first.
class TfrmBaseFormStyle : public TfrmBaseForm
{
    Q_OBJECT

public:
    explicit TfrmBaseFormStyle(QWidget *parent = nullptr);
    ~TfrmBaseFormStyle() override;

    // The window's own values ("SelfName", and whatever a descendant keeps there).
    Pkg ParamSelf;

    // The main window's handle when the form is shown in a page of its tab area.
    qint64 Tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // The caption the window shows while nothing better is known: a plain Chinese name of its
    // kind, never its component name. A descendant sets its own; an opener that knows the
    // screen's name (a menu row's caption) gives that to a window still showing its default.
    void SetDefaultCaption(const QString &caption);
    // False while the window shows its default caption, or none.
    bool HasOwnCaption() const;

    // Closes the dialog with a modal result (mrOk ...), as a button with a modal
    // result does.
    void setModalResult(int result) { done(result); }

    // Set by the modal opener, which frees the window itself once it has read the
    // modal result: the window then does not free itself on close, so it is freed
    // exactly once.
    void setReleasedByCaller(bool released) { m_releasedByCaller = released; }

    // Creates the window's bag: "SelfName" = component name. Run by the constructor.
    void FormCreate(QObject *sender);
    // Runs when the window closes; freeOnClose false keeps the window alive.
    virtual void FormClose(QObject *sender, bool &freeOnClose);
    // Sees every key press meant for this window or one of its controls, before the
    // control does. Esc closes the window; Key stays as it is (setting it to 0 keeps
    // the key from the control).
    virtual void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);

    // Every way of closing ends here (Esc, close box, close(), a button with a
    // modal result): the close question, the close step, then the window hides and
    // frees itself.
    void done(int result) override;

    // A question to ask before the window closes: the function gives its text, empty when
    // there is nothing to ask now. Of the questions added, the first that has a text is
    // asked, once, however many have one; Cancel keeps the window open (the close step
    // does not run). Returns a handle for RemoveCloseQuestion; an owner that dies before
    // the window removes its own.
    int AddCloseQuestion(std::function<QString()> question);
    void RemoveCloseQuestion(int handle);
    // Asks as a close would (a page of the main window's tabs is closed from outside the
    // window); true when nothing is asked or the operator confirms.
    bool MayClose() const;
    // What a close would ask now; empty when it would ask nothing.
    QString CloseQuestion() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class KeyPreviewFilter;

    QString m_defaultCaption;
    qint64 m_tag = 0;
    bool m_centred = false;
    bool m_releasedByCaller = false;
    QList<std::pair<int, std::function<QString()>>> m_closeQuestions;
    int m_nextQuestion = 0;
};
