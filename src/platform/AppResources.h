#pragma once

#include <QString>

// The application's own resources (the alarm clip, pictures), compiled into
// the program under ":/resources". They are looked up through the QDir search
// path "resources", which the library registers when the application object
// is made; replacing that search path points every lookup somewhere else.
class AppResources
{
public:
    static constexpr const char *searchPathPrefix = "resources";

    // The path of the resource `name` with the file extension `type` (none
    // when `type` is empty), or an empty string when there is no such file.
    static QString findResource(const QString &name, const QString &type);
};
