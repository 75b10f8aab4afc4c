#pragma once

#include <QString>

class Engine;
class QSqlError;

// What the operator reads when the engine refuses a statement. A value the table refuses is
// said in Chinese and names the field by its label: a number column given something that is
// no number, a value a unique index already holds, a required value left out. Any other
// refusal keeps the engine's own text.
QString EngineErrorText(const QSqlError &error);
// The same for an error of a connection of the given engine (a worker thread's own).
QString EngineErrorText(const QSqlError &error, const Engine &engine);
