/*
 * Translates the history's enums to their stored spellings, and inputs and outcomes back again.
 * Parsing compares the text with what the naming functions return, so both directions agree on one
 * spelling. The schema's CHECK lists hold the same words, so the tables would refuse a spelling
 * changed only here.
 */
#include "progress/HistoryTypes.h"

namespace notara::progress {

QString inputName(AnswerInput input)
{
    switch (input) {
    case AnswerInput::Mouse:
        return QStringLiteral("mouse");
    case AnswerInput::ComputerKeyboard:
        return QStringLiteral("keyboard");
    case AnswerInput::Midi:
        return QStringLiteral("midi");
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return QStringLiteral("mouse");
}

QString outcomeName(AnswerOutcome outcome)
{
    switch (outcome) {
    case AnswerOutcome::Right:
        return QStringLiteral("right");
    case AnswerOutcome::Wrong:
        return QStringLiteral("wrong");
    case AnswerOutcome::TimeOut:
        return QStringLiteral("timeout");
    }
    return QStringLiteral("timeout");
}

QString modeName(RunMode mode)
{
    switch (mode) {
    case RunMode::Notes:
        return QStringLiteral("notes");
    case RunMode::Lines:
        return QStringLiteral("lines");
    case RunMode::MinuteTest:
        return QStringLiteral("test");
    }
    return QStringLiteral("notes");
}

bool parseInputName(const QString& name, AnswerInput& input)
{
    for (const AnswerInput candidate : {AnswerInput::Mouse, AnswerInput::ComputerKeyboard, AnswerInput::Midi}) {
        if (inputName(candidate) == name) {
            input = candidate;
            return true;
        }
    }
    // The caller's value stays untouched here; "mixed" and "none", which a run may store, end here
    // too.
    return false;
}

bool parseOutcomeName(const QString& name, AnswerOutcome& outcome)
{
    for (const AnswerOutcome candidate : {AnswerOutcome::Right, AnswerOutcome::Wrong, AnswerOutcome::TimeOut}) {
        if (outcomeName(candidate) == name) {
            outcome = candidate;
            return true;
        }
    }
    return false;
}

} // namespace notara::progress
