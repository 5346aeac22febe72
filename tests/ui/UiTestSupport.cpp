#include "UiTestSupport.h"

#include <QAccessible>

#include "base/BaseFile.h"
#include "base/Failure.h"
#include "base/Random.h"
#include "base/TextCodec.h"
#include "check/TextSearch.h"
#include "widgets/Marquee.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>

#include <utility>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace qb::test {

// Has to run before the QApplication is built, because Qt picks its platform plugin at that
// moment.
void prepareUiTest()
{
    // A platform set from outside wins, so a test can still be watched on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Recovery copies and base locks of the windows under test stay in a
    // folder of this run, not among the user's own.
    static QTemporaryDir dataHome;
    // The variable holds only a path; the static object keeps the folder itself on disk until the
    // process ends. A plain local would delete it on return.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
}

// ---------------------------------------------------------------------------

MessageRecorder::MessageRecorder()
{
    // The handler captures this object's address, so the recorder must neither move nor die while
    // the handler is installed.
    ui::setMessageHandler([this](const ui::MessageRequest& r) { return answer(r); });
}

// Leaves no handler at all rather than the one that was there before, so recorders must not be
// nested.
MessageRecorder::~MessageRecorder()
{
    ui::setMessageHandler({});
}

ui::Answer MessageRecorder::answer(const ui::MessageRequest& request)
{
    requests.push_back(request);
    // Runs before the queue is looked at, so an answer queued from inside the hook already serves
    // this request.
    if (onMessage)
        onMessage(request);
    // Queued answers are used up in order, one a message, and are not checked against the buttons
    // the message offers.
    if (!m_answers.empty()) {
        const ui::Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // With the queue empty, the answer is the one that declines: No for a yes-or-no question,
    // Cancel where there are three buttons or a list of choices. Only a plain Ok message gets Ok.
    switch (request.buttons) {
    case ui::Buttons::Ok:
        return ui::Answer::Ok;
    case ui::Buttons::YesNo:
        return ui::Answer::No;
    case ui::Buttons::YesNoCancel:
    case ui::Buttons::Choices:
        break;
    }
    return ui::Answer::Cancel;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto& r : requests)
        out << r.text;
    return out;
}

// ---------------------------------------------------------------------------

TempSettings::TempSettings()
    : m_path(m_dir.filePath(u"settings.ini"_s)), m_store(std::make_unique<SettingsStore>(m_path))
{
}

void TempSettings::set(const keys::Key& key, const QString& value)
{
    keys::write(*m_store, key, value);
}

QString TempSettings::get(const keys::Key& key) const
{
    return keys::read(*m_store, key);
}

// Entries count from 1 and the list from 0, so files[0] becomes entry 1. Files past the fifth are
// dropped, and a shorter list leaves the later entries as they were.
void TempSettings::setFileList(const QStringList& files)
{
    for (int i = 0; i < files.size() && i < 5; ++i)
        set(keys::fileListEntry(i + 1), files[i]);
}

// The result has five items whatever is stored, so a test comparing it must spell out the unused
// entries too.
QStringList TempSettings::fileList() const
{
    QStringList out;
    for (int i = 1; i <= 5; ++i)
        out << get(keys::fileListEntry(i));
    return out;
}

// ---------------------------------------------------------------------------

std::vector<FixtureQuestion> sampleQuestions(int n)
{
    std::vector<FixtureQuestion> out;
    out.reserve(std::size_t(n));
    for (int i = 1; i <= n; ++i) {
        FixtureQuestion q;
        q.text = u"Вопрос номер "_s + QString::number(i);
        // Each answer carries its question and its place: question 3 gets "Ответ 3-0" to "Ответ
        // 3-3". No two texts in a base are alike, so a misplaced one can be recognised.
        for (int a = 0; a < 4; ++a)
            q.answers[std::size_t(a)] =
                u"Ответ "_s + QString::number(i) + u'-' + QString::number(a);
        out.push_back(q);
    }
    return out;
}

// Returns an empty text on success, otherwise what went wrong. Without `info` the information
// fields stay unset and the base is marked as having none.
QString writeBase(const QString& path, const std::vector<FixtureQuestion>& questions,
                  const FixtureInfo* info)
{
    auto store = std::make_unique<QuestionStore>();
    // Checked before the loop, which uses the question's number directly as an index into the
    // store.
    if (int(questions.size()) > MaxQuest)
        return u"too many questions"_s;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // The store counts questions from 1: questions[0] goes to slot 1, and slot 0 is left
        // alone.
        const std::size_t n = i + 1;
        store->QuestText[n] = questions[i].text;
        store->QuestVersions[n] = questions[i].answers;
        store->QuestReady[n] = 1;
    }
    store->setCount(int(questions.size()));

    BaseFields fields;
    fields.BaseName = path;
    fields.ZeroInfo = info == nullptr;
    if (info) {
        store->BaseInformation[Author] = info->author;
        store->BaseInformation[Compositor] = info->compositor;
        store->BaseInformation[Description] = info->description;
        store->BaseInformation[Year] = info->year;
        store->BaseInformation[Site] = info->site;
    }
    RecordingSink sink;
    // A fixed seed, so that runs with the same questions do not differ by chance.
    Random random(12345);
    TextCodec codec(sink, random);
    BaseFile file(*store, fields, codec, sink);
    if (const auto failure = file.WriteBase())
        return failure->text();
    // WriteBase may return no failure and yet something may have been reported to the sink; those
    // reports count as a failure here as well.
    return sink.texts().join(u'\n');
}

// Hands back the path even when writing failed, so calls can be nested. The warning in the log is
// then the only sign of it, and the test goes on with a missing or bad file.
QString writeSampleBase(const QString& path, int questions, bool withInfo)
{
    const FixtureInfo info{u"Иван Петров"_s, u"Мария Иванова"_s, u"Вопросы о природе"_s, u"2004"_s,
                           u"www.example.ru"_s};
    const QString failure = writeBase(path, sampleQuestions(questions), withInfo ? &info : nullptr);
    if (!failure.isEmpty())
        qWarning("writeSampleBase(%s): %s", qPrintable(path), qPrintable(failure));
    return path;
}

QString FixtureFolder::path(const QString& name) const
{
    return QDir::toNativeSeparators(m_dir.filePath(name));
}

QString FixtureFolder::sampleBase(const QString& name, int questions) const
{
    return writeSampleBase(path(name), questions);
}

QString FixtureFolder::bareBase(const QString& name, int questions) const
{
    return writeSampleBase(path(name), questions, false);
}

// Both records run from 01 to 05; they differ only in the two FF bytes that the second has after
// its 01.
QByteArray secondQuestionUndecodable()
{
    return QByteArray("Section Questions\r\n"
                      "    \x01\x02\x03\x04\x05\r\n"
                      "    \x01\xFF\xFF\x02\x03\x04\x05\r\n"
                      "End Section\r\n");
}

QByteArray emptyRecords(int n)
{
    QByteArray bytes("Section Questions\r\n");
    // A record is 11 bytes: four spaces, five control bytes and the line end. The 16 leaves room
    // for the closing line, which takes 13.
    bytes.reserve(bytes.size() + qsizetype(n) * 11 + 16);
    for (int i = 0; i < n; ++i)
        bytes += "    \x01\x02\x03\x04\x05\r\n";
    bytes += "End Section\r\n";
    return bytes;
}

void addBrokenFileRows(std::initializer_list<BrokenFile> kinds)
{
    // Indexed by the enum's value, so the names must keep the order in which BrokenFile declares
    // its kinds. A new kind needs a name here, or the lookup runs past the end.
    static const char* const names[] = {"empty",      "not a base",      "garbage",     "fifo",
                                        "unreadable", "30001 questions", "undecodable", "vanished"};
    QTest::addColumn<BrokenFile>("broken");
    for (const BrokenFile kind : kinds)
        QTest::newRow(names[int(kind)]) << kind;
}

// False means the file could not be made, and the test has nothing to work on.
bool writeBrokenFile(const QString& path, BrokenFile kind)
{
    switch (kind) {
    case BrokenFile::Empty:
        return writeRawFile(path, QByteArray());
    case BrokenFile::NotABase:
        return writeRawFile(path, "Это не база вопросов\r\n=\x01\x02\r\n");
    case BrokenFile::Garbage:
        return writeRawFile(path, QByteArray(70000, '\x07'));
    case BrokenFile::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // The permissions change after the bytes are in. A process running as root can read the file
    // all the same, so this kind shows nothing there.
    case BrokenFile::Unreadable:
        return writeRawFile(path, "Section Questions") &&
               QFile::setPermissions(path, QFileDevice::WriteOwner);
    case BrokenFile::TooMany:
        // One record more than the most a base may hold.
        return writeRawFile(path, emptyRecords(MaxQuest + 1));
    case BrokenFile::Undecodable:
        return writeRawFile(path, secondQuestionUndecodable());
    // Written as an ordinary file; removing it at the right moment is left to the test.
    case BrokenFile::Vanished:
        return writeRawFile(path, "Section Questions");
    }
    return false;
}

bool writeRawFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one; a test that must tell
// them apart has to check for existence itself.
QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Formatted with the default locale, so the decimal sign follows it: a Russian locale gives
// "Выполнено: 0,0%".
QString saveStartCaption()
{
    return u"Выполнено: "_s + QLocale().toString(0.0, 'f', 1) + u'%';
}

// Recognises a save by the window title turning into the starting caption. Qt signals a title only
// when it changes, so two saves count as two only if another title was shown between them.
// Whatever happens after `action` returns is not counted.
int countSaves(QWidget& window, const std::function<void()>& action)
{
    QSignalSpy captions(&window, &QWidget::windowTitleChanged);
    action();
    const QString start = saveStartCaption();
    int saves = 0;
    for (const QList<QVariant>& args : captions) {
        if (args.at(0).toString() == start)
            ++saves;
    }
    return saves;
}

void typeText(QWidget* target, const QString& text)
{
    // The key code is 0 and only the text is set, so widgets that insert an event's text work,
    // while code that looks at the key sees none. sendEvent delivers at once and straight to the
    // target, which therefore needs no focus.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Reads the first column of the top-level rows from the model, not from the view, so rows the view
// hides or has scrolled away are included.
QStringList rowTexts(const QAbstractItemView* view)
{
    QStringList out;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

// Goes through all the checks instead of stopping at the first, so one failed test reports
// everything that is wrong with the window.
QString besideWindowFaults(const QWidget& window, const QWidget& owner, const QString& title,
                           const QList<QWidget*>& controls)
{
    QStringList faults;
    if (window.windowTitle() != title)
        faults << QStringLiteral("caption \"%1\"").arg(window.windowTitle());
    if (window.isModal())
        faults << QStringLiteral("modal");
    if (window.parentWidget() != &owner)
        faults << QStringLiteral("not owned by the main window");
    for (const QWidget* c : controls) {
        if (c->toolTip().isEmpty())
            faults << c->objectName() + QStringLiteral(": no tooltip");
        // The query takes a non-const pointer, hence the cast; the widget is only read here.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(c));
        if (!a || a->text(QAccessible::Name).isEmpty())
            faults << c->objectName() + QStringLiteral(": no accessible name");
    }
    return faults.join(QStringLiteral("; "));
}

void doubleClickRow(QAbstractItemView* view, const QModelIndex& index)
{
    // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the view.
    // The row must be scrolled into sight, or the point falls outside it.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

namespace {
void whenModalAttempt(QObject* context, std::function<void(QWidget*)> drive, int attempt)
{
    // The first try comes as soon as the event loop runs, later ones 10 ms apart. Being tied to
    // `context`, the timer is dropped if that object dies first.
    QTimer::singleShot(attempt == 0 ? 0 : 10, context, [context, drive, attempt] {
        QWidget* modal = QApplication::activeModalWidget();
        // After 300 repeats, about three seconds, it gives up and calls `drive` with a null
        // pointer, so that the test can fail instead of waiting for ever.
        if (!modal && attempt < 300) {
            whenModalAttempt(context, drive, attempt + 1);
            return;
        }
        drive(modal);
    });
}
} // namespace

// Call it before the code that opens the window: a modal exec() does not return until the window
// closes, and the timer fires inside its event loop. `drive` runs once and must cope with null.
void whenModal(QObject* context, std::function<void(QWidget*)> drive)
{
    whenModalAttempt(context, std::move(drive), 0);
}

// The host passes itself to the codec and the file, so their reports arrive in report() and the
// file works with the host's own BaseName. The store must be declared before the other three
// members, since each initialiser here that dereferences it needs it built.
FakeHost::FakeHost()
    : m_store(std::make_unique<QuestionStore>()),
      m_watch(std::make_unique<ui::BaseWatch>(*m_store)),
      m_codec(std::make_unique<TextCodec>(*this)),
      m_file(std::make_unique<BaseFile>(*m_store, *this, *m_codec, *this, this))
{
    owner.setObjectName(QStringLiteral("owner"));
}

FakeHost::~FakeHost() = default;

QStringList menuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* a : menu.actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    return texts;
}

// Compares the raw text, including any "&" that marks a mnemonic. The first match wins, and null
// means there is none.
QAction* menuAction(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

QString commandName(ui::HostCommand command)
{
    // Indexed by the enum's value, so the order must match HostCommand.
    static const char* const names[] = {"Edit",     "Delete",       "Undo",  "Redo",       "Find",
                                        "FindNext", "FindPrevious", "Check", "Information"};
    return QString::fromLatin1(names[int(command)]);
}

// Carries nothing out itself. With question 3 shown, Edit is logged as "Edit 3", and the hook runs
// after that.
void FakeHost::runCommand(ui::HostCommand command)
{
    calls << commandName(command) + QStringLiteral(" %1").arg(shown);
    if (onCommand)
        onCommand(command);
}

QList<QKeySequence> FakeHost::commandKeys(ui::HostCommand command) const
{
    using ui::HostCommand;
    switch (command) {
    case HostCommand::Edit:
        return {QKeySequence(Qt::CTRL | Qt::Key_E)};
    case HostCommand::Delete:
        return {QKeySequence(Qt::Key_Delete)};
    case HostCommand::Undo:
        return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    case HostCommand::Redo:
        // The only command with two key sequences.
        return {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    case HostCommand::Find:
        return {QKeySequence(Qt::CTRL | Qt::Key_F)};
    case HostCommand::FindNext:
        return {QKeySequence(Qt::Key_F3)};
    case HostCommand::FindPrevious:
        return {QKeySequence(Qt::SHIFT | Qt::Key_F3)};
    case HostCommand::Check:
        return {QKeySequence(Qt::Key_F7)};
    case HostCommand::Information:
        return {QKeySequence(Qt::CTRL | Qt::Key_I)};
    }
    return {};
}

void FakeHost::LoadBase()
{
    // Logged before loading, so the attempt is on record even when the load fails; its result is
    // kept apart in m_lastLoad.
    calls << QStringLiteral("LoadBase ") + BaseName;
    m_lastLoad = m_file->LoadBase();
}

void FakeHost::DelInfo()
{
    calls << QStringLiteral("DelInfo");
    m_store->clearInformation();
}

bool FakeHost::storeReplacements(const std::vector<check::Replacement>& replacements,
                                 const QString& caption)
{
    calls << QStringLiteral("storeReplacements ") + caption;
    // The refused call is already logged, but neither the store nor the watch is touched.
    if (refuseStore)
        return false;
    std::vector<int> numbers;
    for (const check::Replacement& r : replacements) {
        for (int f = 0; f < 5; ++f)
            m_store->field(r.number, f) = r.fields[std::size_t(f)];
        numbers.push_back(r.number);
    }
    // Told once, after all the fields are in, so a listener never sees a batch half stored.
    m_watch->tellChanged(numbers);
    return true;
}

void FakeHost::report(const Failure& failure)
{
    failures << failure.text();
}

// The icon is built here, so its cache key belongs to this owner, which is what dialogFrameFaults
// relies on. The result is false if the window is not exposed in time.
bool showOwner(FakeHost& host, const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    host.owner.setWindowIcon(QIcon(pixmap));
    host.owner.resize(600, 500);
    host.owner.move(50, 40);
    host.owner.show();
    return QTest::qWaitForWindowExposed(&host.owner);
}

QString dialogFrameFaults(const QWidget& dialog, const QWidget& owner)
{
    QStringList faults;
    // Cache keys match for copies of one icon, not for icons that merely look alike, so this
    // proves that the dialog took the owner's.
    if (dialog.windowIcon().cacheKey() != owner.windowIcon().cacheKey())
        faults << QStringLiteral("icon is not the owner's");
    const Qt::WindowFlags flags = dialog.windowFlags();
    if (!(flags & Qt::WindowCloseButtonHint))
        faults << QStringLiteral("no close box");
    if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        faults << QStringLiteral("minimise or maximise button");
    // A window whose smallest and largest sizes are equal cannot be resized.
    if (dialog.minimumSize() != dialog.maximumSize())
        faults << QStringLiteral("resizable");
    // Without a window manager Qt allows for a guessed frame (10 by 40 pixels).
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    // Two pixels more than the guessed frame each way: an offset of 10,40 passes, 13,0 does not.
    if (qAbs(offset.x()) > 12 || qAbs(offset.y()) > 42)
        faults << QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y());
    return faults.join(QStringLiteral("; "));
}

DialogScript::DialogScript()
{
    ui::setDialogHandler([this](ui::Dialog which, ui::DialogHost& host) { open(which, host); });
}

DialogScript::~DialogScript()
{
    ui::setDialogHandler({});
}

int DialogScript::count(ui::Dialog which) const
{
    return int(std::count_if(openings.begin(), openings.end(),
                             [which](const Opening& o) { return o.which == which; }));
}

void DialogScript::open(ui::Dialog which, ui::DialogHost& host)
{
    // Title and question number are copied now, before a script or the real window can change them
    // in the host.
    openings.push_back({which, host.TitleText, host.NumSelQuest});
    if (m_real[std::size_t(which)]) {
        // The real window, with this script back in place for what it opens.
        ui::setDialogHandler({});
        ui::showDialog(which, host);
        ui::setDialogHandler([this](ui::Dialog w, ui::DialogHost& h) { open(w, h); });
        return;
    }
    // A dialog without a script is only recorded and closes at once, as far as the caller can
    // tell.
    if (const Script& script = m_scripts[std::size_t(which)])
        script(host);
}

// The column order must be the order in which controlRow streams its values, and the columns must
// exist before the first row.
void addControlColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("spoken");
}

void controlRow(const QString& name, const QString& caption, const QString& tip,
                const QString& spoken)
{
    QTest::newRow(qPrintable(name)) << name << caption << tip << spoken;
}

QString spokenName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face)
        return QString();
    // Where Qt gives a combo box's current entry as its name (Linux), a reader
    // says what the box is for by its accessible name or by its label.
    if (qobject_cast<QComboBox*>(w)) {
        // An accessible name set on the box goes before its label. With neither, the box falls
        // through to Qt's name below, which unnamedControls reports if it is the current entry.
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        const auto labels = face->relations(QAccessible::Label);
        if (!labels.isEmpty())
            return labels.first().first->text(QAccessible::Name);
    }
    return face->text(QAccessible::Name);
}

// First gathers the controls a user operates, then judges the names they speak. Hidden children
// are included, since findChildren does not look at visibility.
QStringList unnamedControls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // The viewport and the scroll bars of a list belong to the list; the
        // line edit inside a combo box to the box.
        if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()) || w->inherits("QScrollBar"))
            continue;
        // A combo box's drop-down list is a window of its own; Qt's own helpers
        // (the menu bar's overflow button) are not ours to name.
        if (w->window() != window || w->objectName().startsWith(u"qt_"))
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<Marquee*>(w))
            controls << w;
    }
    QStringList faults;
    QHash<QString, QString> owner; // spoken name -> first control speaking it
    for (QWidget* w : controls) {
        const QString name = spokenName(w).trimmed();
        // The class name stands in for a control without an object name, so that each fault still
        // points somewhere.
        const QString who = w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                                      : w->objectName();
        // At least one letter is required: "...", ">>" or "5" tells a listener nothing.
        if (!std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); })) {
            faults << who + u": nothing to speak (\"" + name + u"\")";
            continue;
        }
        // With no name of its own a combo box speaks its current entry: a value,
        // not what the box is for.
        const auto* combo = qobject_cast<const QComboBox*>(w);
        if (combo && name == combo->currentText()) {
            faults << who + u": speaks its value \"" + name + u"\"";
            continue;
        }
        // Later controls are reported against the first with that name, so three buttons that
        // speak alike give two faults. Controls faulted above never get into the table.
        const auto first = owner.constFind(name);
        if (first != owner.cend())
            faults << who + u": speaks \"" + name + u"\" as " + *first + u" does";
        else
            owner.insert(name, who);
    }
    return faults;
}

// Gives the caption as stored, with any "&" still in it, and a null text for other kinds of
// widget.
QString shownCaption(const QWidget* w)
{
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return QString();
}

// A Marquee is asked for its tip through its own method, so reading toolTip() directly could miss
// it.
QString shownTip(const QWidget* w)
{
    if (auto* marquee = qobject_cast<const Marquee*>(w))
        return marquee->toolTipText();
    return w->toolTip();
}

// The path and the bare file name ("/tmp/b.qb0" gives "b.qb0") are set before LoadBase runs, and
// the two calls that follow come after the load.
void openBase(ui::Form1& window, const QString& path)
{
    window.BaseName = path;
    window.BaseNF = QFileInfo(path).fileName();
    window.LoadBase();
    window.BaseInfo();
    window.ReloadCombo();
}

} // namespace qb::test
