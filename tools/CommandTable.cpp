// qbtool's commands: one entry each, with the options that command takes.

#include "CommandLine.h"
#include "Commands.h"

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

// The information record's options of the commands that write a new base,
// each help line after `lead`.
QList<QCommandLineOption> informationOptions(const QString& lead)
{
    // `lead` tells in the help when the options apply: with "Новая база: " the author line reads
    // "Новая база: сведения о базе, автор."
    QList<QCommandLineOption> options{
        {u"info"_s, lead + u"откуда взять сведения о базе ({\"Author\": …})."_s, u"FILE.json"_s}};
    // The value name TEXT in each option is also what makes the parser demand a value; without
    // one, --author would be a plain switch and its text would count as a positional argument.
    for (const auto& [name, caption] :
         {std::pair{u"author"_s, u"автор"_s}, std::pair{u"compositor"_s, u"наборщик"_s},
          std::pair{u"description"_s, u"описание"_s}, std::pair{u"year"_s, u"год"_s},
          std::pair{u"site"_s, u"сайт"_s}})
        options.append({name, lead + u"сведения о базе, "_s + caption + u'.', u"TEXT"_s});
    return options;
}

QCommandLineOption formatOption(const QString& what)
{
    // The list of formats is only shown in the help. The parser takes any text as the value, so an
    // unlisted one still reaches the command's run function.
    return {u"format"_s, what, u"json|csv|tsv"_s};
}

QList<ToolCommand> makeCommands()
{
    // Entries are filled by position, in the order of ToolCommand's fields, so a field added in
    // the middle of the struct shifts them all. The two numbers are minArgs and maxArgs, counted
    // without the command's name. Where the last value is left out, outputFailed stays 1.
    QList<ToolCommand> list;
    list.append({u"dump"_s,
                 u"FILE"_s,
                 u"база в виде JSON (UTF-8) на stdout"_s,
                 u"Выводит базу FILE в виде JSON (UTF-8) на стандартный вывод."_s,
                 {},
                 1,
                 1,
                 u"нужен один файл"_s,
                 runDump});
    // The list type is spelled out because a bare braced list cannot stand on the left of the +
    // that joins the information options.
    list.append({u"import"_s, u"IN OUT"_s,
                 u"записать базу OUT из JSON (IN.json) или таблицы CSV, TSV (IN.csv, IN.tsv)"_s,
                 u"Записывает базу OUT из JSON того вида, что выводит dump, или из таблицы CSV или "
                 u"TSV: по строке на вопрос (вопрос, верный ответ, ещё три ответа)."_s,
                 QList<QCommandLineOption>{
                     formatOption(u"Вид IN: json, csv или tsv (по умолчанию — по расширению; «-» "
                                  u"и прочие имена — json)."_s),
                     {u"header"_s, u"Таблица: первая строка — заголовки."_s}} +
                     informationOptions(u"Таблица: "_s),
                 2, 2, u"нужны файл JSON или таблицы и файл базы"_s, runImport});
    list.append({u"info"_s,
                 u"FILE…"_s,
                 u"имя, размер, число вопросов и сведения о базах"_s,
                 u"Выводит имя, размер, число вопросов и сведения о каждой базе."_s,
                 {},
                 1,
                 -1,
                 u"не указаны файлы"_s,
                 runInfo});
    // N may be left out, hence one or two arguments; the table checks only their number, not the
    // range the help names. Without --seed, value() gives the default "1" while isSet() stays
    // false.
    list.append({u"sample"_s,
                 u"OUT [N]"_s,
                 u"записать пример базы из N вопросов (по умолчанию 100)"_s,
                 u"Записывает пример базы из N вопросов (от 0 до 30000, по умолчанию 100)."_s,
                 {{u"seed"_s, u"Начальное число примера базы (по умолчанию 1)."_s, u"N"_s, u"1"_s}},
                 1,
                 2,
                 u"нужен файл базы и, если надо, число вопросов"_s,
                 runSample});
    // runCheck asks for these options by the same strings; a name changed only here would leave
    // isSet() false there. That --names and --dictionary switch spelling on is also decided in
    // runCheck, which reads every --dictionary given through values(). The closing ExitRefused
    // keeps failed output apart from status 1, which means findings.
    list.append(
        {u"check"_s,
         u"FILE…"_s,
         u"повторы вопросов, одинаковые и пустые ответы, символы и длины, которые файл не "
         u"сохранит"_s,
         u"Ищет в базах и между ними повторы вопросов, одинаковые и пустые ответы, символы и "
         u"длины, которые файл не сохранит. Коды выхода: 0 — чисто, 1 — есть замечания, "
         u"2 — файл не читается."_s,
         {{u"json"_s, u"Замечания в виде JSON."_s},
          {u"spelling"_s, u"Также неизвестные слова с предложениями замены (словари пакетов "
                          u"hunspell-ru и hunspell-en-us)."_s},
          {u"names"_s, u"Также вероятные имена и названия среди неизвестных слов; включает "
                       u"--spelling."_s},
          {u"dictionary"_s,
           u"Свои известные слова, по одному в строке (UTF-8); включает --spelling."_s,
           u"WORDS.txt"_s}},
         1,
         -1,
         u"не указаны файлы"_s,
         runCheck,
         ExitRefused});
    // Here --info names a file to write, while for import and merge it names one to read. The
    // shared parser knows only import's definition, which serves both since each takes one value;
    // this text appears in export's own help.
    list.append({u"export"_s,
                 u"FILE OUT.csv"_s,
                 u"база в таблицу CSV или TSV (UTF-8 с BOM)"_s,
                 u"Записывает базу FILE в таблицу CSV или TSV (по расширению OUT) в UTF-8 с BOM: "
                 u"по строке на вопрос."_s,
                 {formatOption(u"Вид OUT: csv или tsv (по умолчанию — по расширению; для «-» — "
                               u"csv)."_s),
                  {u"header"_s, u"Первой строкой — заголовки столбцов."_s},
                  {u"info"_s, u"Куда записать сведения о базе (JSON)."_s, u"FILE.json"_s}},
                 2,
                 2,
                 u"нужны файл базы и файл .csv или .tsv"_s,
                 runExport});
    // OUT comes first because the number of IN files is open; the minimum of 2 is OUT and one
    // base. This order is the reverse of import's.
    list.append({u"merge"_s, u"OUT IN…"_s,
                 u"записать базу OUT из баз IN по порядку, без повторов вопросов"_s,
                 u"Записывает базу OUT из вопросов баз IN по порядку. Повтор вопроса (тот же "
                 u"текст, как его сравнивает check) не переносится: остаётся первый, о каждом "
                 u"пропущенном выводится строка «IN:N: повторяет IN:M». Больше 30000 вопросов "
                 u"не записывается ничего. Сведения о базе берутся из первой базы, если не "
                 u"заданы параметрами."_s,
                 informationOptions(u"Новая база: "_s), 2, -1,
                 u"нужны файл базы и базы, из которых её собрать"_s, runMerge});
    // N is an argument like the others, so the parser hands it over as text, and a missing N is
    // refused by the count of three.
    list.append({u"split"_s,
                 u"IN OUT-PREFIX N"_s,
                 u"разделить базу IN на базы OUT-PREFIX1, OUT-PREFIX2… не больше чем по N "
                 u"вопросов"_s,
                 u"Записывает вопросы базы IN по порядку в базы не больше чем по N вопросов: "
                 u"OUT-PREFIX с номером части и расширением IN; у каждой сведения базы IN. "
                 u"Выводит имена записанных баз и число вопросов в каждой."_s,
                 {},
                 3,
                 3,
                 u"нужны файл базы, начало имён новых баз и число вопросов"_s,
                 runSplit});
    return list;
}

} // namespace

const QList<ToolCommand>& toolCommands()
{
    // Built on the first call and not changed afterwards, so the pointers from findCommand and the
    // reference in an Invocation stay valid while the program runs.
    static const QList<ToolCommand> commands = makeCommands();
    return commands;
}

const ToolCommand* findCommand(const QString& name)
{
    // The match is exact and case-sensitive, with no abbreviations: "Dump" or "du" gives null,
    // which dispatch reports as an unknown command.
    for (const ToolCommand& command : toolCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace qb::tool
