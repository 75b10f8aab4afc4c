/*
 * Records every dialog request in public lists and answers from queues the test fills, installing
 * itself as the current provider for as long as it lives.
 */
#include "scripteddialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Only removes itself, so a provider installed after this one stays in place.
    if (&Dialogs::current() == this)
        Dialogs::install(nullptr);
}

MsgResult ScriptedDialogs::message(QWidget *, const QString &caption, const QString &text,
                                   MsgIcon icon, MsgButtons buttons)
{
    messages.append({caption, text, icon, buttons});
    // Each message takes the next scripted answer; with none left, Yes for a Yes/No question and
    // Ok for the rest, OK/Cancel included.
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &filter,
                                      const QString &initial)
{
    fileCaptions << caption;
    fileFilters << filter;
    initialNames << initial;
    // An empty queue answers with an empty name, which callers take as cancelled.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &filter,
                                      const QString &initial, int *selectedFilter)
{
    fileCaptions << caption;
    fileFilters << filter;
    initialNames << initial;
    if (selectedFilter) {
        const int count = int(Dialogs::qtFilters(filter).size());
        // A selection outside 1 to the number of filters, as counted by qtFilters, shows the first
        // filter.
        const int shown = *selectedFilter >= 1 && *selectedFilter <= count ? *selectedFilter : 1;
        shownFilters << shown;
        // Without a scripted choice the operator keeps the filter shown.
        *selectedFilter = filterChoices.isEmpty() ? shown : filterChoices.dequeue();
    }
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedDialogs::openDocument(const QString &path)
{
    openedDocuments << path;
    return true;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result << m.text;
    return result;
}

void ScriptedDialogs::clear()
{
    // Empties the scripts as well as the records, so leftover answers do not reach the next case.
    messages.clear();
    answers.clear();
    fileNames.clear();
    filterChoices.clear();
    shownFilters.clear();
    fileCaptions.clear();
    fileFilters.clear();
    initialNames.clear();
    openedDocuments.clear();
}
