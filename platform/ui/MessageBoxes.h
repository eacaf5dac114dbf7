// Message boxes behind an interface: the program shows QMessageBox, tests record what would have
// been shown and answer as told. Texts by string id come from the current resources.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace platform::ui {

// The standard button ids (also the ids of a template's OK and Cancel buttons).
enum : uint32_t { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The platform's box types and icons, as the callers pass them.
enum MessageBoxType : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows the text modally; the id of the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int show(QWidget *parent, const QString &text, const QString &caption, uint32_t type) = 0;
};

class QtMessageBoxes : public IMessageBoxes {
public:
    int show(QWidget *parent, const QString &text, const QString &caption, uint32_t type) override;
};

// Records every box; answers with `answer` (IDOK unless set).
class RecordingMessageBoxes : public IMessageBoxes {
public:
    struct Shown {
        QString text;
        QString caption;
        uint32_t type;
        QPointer<QWidget> owner;
    };
    int show(QWidget *parent, const QString &text, const QString &caption, uint32_t type) override;
    std::vector<Shown> shown;
    int answer = 1;
};

// The program's boxes (QtMessageBoxes unless replaced; the caller keeps ownership).
IMessageBoxes &messageBoxes();
void setMessageBoxes(IMessageBoxes *boxes);

// Whom a box belongs to: the dialog in front while one runs, else the given window. The box is
// centred on it, so boxes of one moment stack on what the user looks at, never at a spot of their
// own.
QWidget *messageBoxOwner(QWidget *parent);

// A box with a text of the current resources by string id (an empty text when missing).
int messageBoxById(QWidget *parent, uint32_t stringId, uint32_t type = MB_OK);
// A box with a given text.
int messageBox(QWidget *parent, const QString &text, uint32_t type = MB_OK);
// A save that failed: the file on the first line, the system's reason (an errno value) below.
void saveFailedBox(QWidget *parent, const QString &file, int error);

} // namespace platform::ui
