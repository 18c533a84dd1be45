#pragma once

#include <QString>

// The desktop's help system: opens a help file, named as the program names
// it, at the topic with a context number.
class HelpSystem
{
public:
    virtual ~HelpSystem() = default;
    virtual void showContext(const QString &fileName, quint32 context) = 0;
};
