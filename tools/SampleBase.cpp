/*
 * Fills a store with made-up Russian quiz questions, four answers to each, and matching
 * information fields. One Picker, seeded once, is handed through every helper, and each random
 * choice advances it. The order of draws is therefore part of the result: adding, removing or
 * moving one changes all that follows for the same seed. The questions are drawn first and the
 * information fields last, so a different count also gives different information.
 */
#include "SampleBase.h"

#include "base/BaseFile.h"

#include <QStringList>

#include <array>
#include <random>

using namespace Qt::StringLiterals;

namespace qb {

namespace {

// mt19937 output is fixed by the standard; the distributions are not, so the
// picks below use plain arithmetic to stay the same everywhere.
class Picker
{
public:
    explicit Picker(quint32 seed) : m_gen(seed) {}
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero; the modulo's slight
    // bias towards low values does not matter for sample text.
    int below(int n) { return static_cast<int>(m_gen() % static_cast<quint32>(n)); }
    // Both ends are included: between(1240, 2023) calls below(784), which gives 0 to 783, hence
    // 1240 to 2023.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename List> const auto& pick(const List& list)
    {
        // The range follows the table's length, so entries can be added freely, though a new
        // length changes what a given seed picks. The result refers into the list, which must not
        // be empty.
        return list[below(static_cast<int>(std::size(list)))];
    }

private:
    std::mt19937 m_gen;
};

const std::array kQuestionStarts = {
    u"Как называется"_s, u"Какой город"_s,  u"В каком году"_s, u"Кто написал"_s,
    u"Какое животное"_s, u"Что означает"_s, u"Сколько лет"_s,  u"Где находится"_s,
    u"Какая река"_s,     u"Кто изобрёл"_s,  u"Какой учёный"_s, u"Как звали"_s,
    u"Из чего делают"_s, u"Какой металл"_s, u"Чем знаменит"_s, u"Какая планета"_s,
};

const std::array kWords = {
    u"самый"_s,
    u"большой"_s,
    u"древний"_s,
    u"известный"_s,
    u"русский"_s,
    u"старинный"_s,
    u"северный"_s,
    u"южный"_s,
    u"морской"_s,
    u"горный"_s,
    u"город"_s,
    u"река"_s,
    u"озеро"_s,
    u"остров"_s,
    u"пролив"_s,
    u"царь"_s,
    u"князь"_s,
    u"поэт"_s,
    u"писатель"_s,
    u"художник"_s,
    u"композитор"_s,
    u"учёный"_s,
    u"путешественник"_s,
    u"мореплаватель"_s,
    u"крепость"_s,
    u"собор"_s,
    u"площадь"_s,
    u"улица"_s,
    u"мост"_s,
    u"роман"_s,
    u"повесть"_s,
    u"стихотворение"_s,
    u"опера"_s,
    u"балет"_s,
    u"картина"_s,
    u"памятник"_s,
    u"сражение"_s,
    u"война"_s,
    u"мир"_s,
    u"столица"_s,
    u"губерния"_s,
    u"империя"_s,
    u"государство"_s,
    u"народ"_s,
    u"язык"_s,
    u"слово"_s,
    u"буква"_s,
    u"цифра"_s,
    u"число"_s,
    u"звезда"_s,
    u"созвездие"_s,
    u"луна"_s,
    u"солнце"_s,
    u"ветер"_s,
    u"зима"_s,
    u"весна"_s,
    u"лето"_s,
    u"осень"_s,
    u"ёлка"_s,
    u"медведь"_s,
    u"волк"_s,
    u"лиса"_s,
    u"заяц"_s,
    u"ёж"_s,
    u"щука"_s,
    u"осётр"_s,
    u"соболь"_s,
    u"берёза"_s,
    u"дуб"_s,
    u"был"_s,
    u"стал"_s,
    u"назван"_s,
    u"построен"_s,
    u"основан"_s,
    u"открыт"_s,
    u"написан"_s,
    u"впервые"_s,
    u"когда-то"_s,
    u"именно"_s,
    u"в"_s,
    u"на"_s,
    u"под"_s,
    u"после"_s,
    u"до"_s,
    u"из"_s,
    u"для"_s,
    u"через"_s,
    u"вокруг"_s,
    u"между"_s,
    u"и"_s,
    u"или"_s,
    u"но"_s,
    u"что"_s,
    u"который"_s,
    u"часть"_s,
    u"начало"_s,
    u"конец"_s,
    u"имя"_s,
    u"фамилия"_s,
    u"героя"_s,
    u"века"_s,
    u"эпохи"_s,
    u"страны"_s,
    u"Москвы"_s,
    u"Петербурга"_s,
    u"Новгорода"_s,
    u"Сибири"_s,
    u"Урала"_s,
    u"Волги"_s,
    u"Пушкина"_s,
    u"Толстого"_s,
    u"Чехова"_s,
    u"Ломоносова"_s,
    u"Менделеева"_s,
    u"подъезд"_s,
    u"объём"_s,
    u"съезд"_s,
    u"шёлк"_s,
    u"жёлудь"_s,
    u"эхо"_s,
    u"юг"_s,
    u"ястреб"_s,
    u"хлеб"_s,
    u"цапля"_s,
};

const std::array kNames = {
    u"Иван Петров"_s,     u"Мария Соколова"_s, u"Алексей Смирнов"_s,
    u"Ольга Кузнецова"_s, u"Сергей Попов"_s,   u"Наталья Волкова"_s,
    u"Дмитрий Фёдоров"_s, u"Елена Морозова"_s, u"Юрий Лебедев"_s,
};

const std::array kTopics = {
    u"истории"_s,  u"географии"_s,  u"литературе"_s, u"музыке"_s,
    u"биологии"_s, u"астрономии"_s, u"живописи"_s,   u"спорту"_s,
};

// Takes its own copy, so raising the first letter leaves the shared word table untouched.
QString capitalised(QString word)
{
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

// About 120 characters ending in "?", with the odd comma, number and quotation.
QString makeQuestion(Picker& p)
{
    QString text = p.pick(kQuestionStarts);
    const int target = p.between(100, 140);
    while (text.size() < target) {
        // Kinds 0 to 4 come up once in twenty each. Kind 0 changes only the separator and still
        // reaches the last branch, so a word always follows the comma.
        const int kind = p.below(20);
        if (kind == 0)
            text += u", "_s;
        else
            text += u' ';
        if (kind == 1)
            text += QString::number(p.between(1240, 2023));
        else if (kind == 2)
            text += QString::number(p.between(2, 999));
        else if (kind == 3)
            text += u'«' + capitalised(p.pick(kWords)) + u'»';
        else if (kind == 4)
            text += u"— "_s + p.pick(kWords);
        else
            text += p.pick(kWords);
    }
    // Added after the length loop, so this and the question mark may take the text further past
    // its target.
    if (p.chance(10))
        text += u" (№"_s + QString::number(p.between(1, 99)) + u')';
    return text + u'?';
}

// About 20 characters: a number, or two or three words.
QString makeAnswer(Picker& p)
{
    if (p.chance(15)) {
        QString text = QString::number(p.between(3, 2023));
        if (p.chance(50))
            text += u" год"_s;
        return text;
    }
    // The length is tested before each addition, so the last word may overshoot. With a target of
    // 12, "Город река" has 10 characters and gets a third word, while "Путешественник" has 14 and
    // stands alone.
    QString text = capitalised(p.pick(kWords));
    const int target = p.between(12, 26);
    while (text.size() < target)
        text += (p.chance(10) ? u"-"_s : u" "_s) + p.pick(kWords);
    if (p.chance(5))
        text += u'!';
    return text;
}

} // namespace

void fillSampleBase(QuestionStore& store, int count, quint32 seed)
{
    // A negative count gives an empty base, and a large one stops at MaxQuest, the highest number
    // used as an index below.
    count = qBound(0, count, MaxQuest);
    Picker p(seed);
    store.freeAll();
    // Numbering starts at 1 because element 0 of QuestText holds the count.
    for (int n = 1; n <= count; ++n) {
        store.QuestText[n] = makeQuestion(p);
        auto& answers = store.QuestVersions[n];
        for (int i = 0; i < 4; ++i) {
            QString answer = makeAnswer(p);
            // Four different answers, as a real question has.
            for (int j = 0; j < i; ++j) {
                if (answers[j] == answer) {
                    // If the third answer repeats "1812", it becomes "1812 3". One pass is enough:
                    // makeAnswer never puts a digit after a space, and each position adds its own
                    // digit, so the new text cannot match an earlier answer.
                    answer += u' ' + QString::number(i + 1);
                    break;
                }
            }
            answers[i] = answer;
        }
        store.QuestReady[n] = 1;
    }
    store.setCount(count);

    store.clearInformation();
    store.BaseInformation[Author] = p.pick(kNames);
    store.BaseInformation[Compositor] = p.pick(kNames);
    // The two topics are drawn independently and may be the same.
    store.BaseInformation[Description] = u"Вопросы по "_s + p.pick(kTopics) + u" и "_s +
                                         p.pick(kTopics) + u": «Знаешь ли ты?», выпуск "_s +
                                         QString::number(p.between(1, 40)) + u'.';
    store.BaseInformation[Year] = QString::number(p.between(1998, 2024));
    store.BaseInformation[Site] =
        u"www.viktorina-"_s + QString::number(p.between(1, 99)) + u".example.ru"_s;
    store.BaseInformation[Version] = editorVersionText();
}

} // namespace qb
