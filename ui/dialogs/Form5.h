#pragma once

#include <QDialog>

#include <array>

class QLabel;

namespace qb::ui {

class DialogHost;

// The About window: the game title, the program's name and version, the
// makers and two links. A link lights up under the mouse or by Tab, and a
// click or Enter opens it; almost every other click or key closes the window.
class Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit Form5(DialogHost& host);
    ~Form5() override;

    // 0..8: title, version, web link, e-mail link, "Web: ", "E-mail: ",
    // makers, program name, revision.
    QLabel* Label1(int index) const { return m_label.at(index); }
    QLabel* Image1 = nullptr; // the program icon

    // "Версия 0.07" for major 0, minor 7; "Редакция 2" for revision 2.
    static QString versionText(int major, int minor);
    static QString revisionText(int revision);

    // The addresses the two links open.
    static QUrl webPage();
    static QUrl mailAddress();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum : qint16
    {
        NoLink = 1,
        WebLink = 2,
        MailLink = 3,
        Background = 100 // the window itself and the picture
    };

    void createControls();
    void hover(int index);
    void lightLink(int link, bool lit);
    void Label1_Click(int index);
    void openLink(int link);

    std::array<QLabel*, 9> m_label{};
    qint16 ActiveLink = NoLink;    // what Enter opens
    qint16 LastHover = Background; // the index the display shows
};

} // namespace qb::ui
