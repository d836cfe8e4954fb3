/*
 * Lists each database table the program's statements use, with the columns they name, built once
 * in a function-local static; only 临停收费员 is flagged as written.
 */
#include "db/SchemaUse.h"

using namespace Qt::StringLiterals;

const QList<TableUse> &schemaUse()
{
    // Kept in step with the statements in signin/CredentialCheck.cpp and
    // collectors/CollectorStore.cpp.
    static const QList<TableUse> tables = {
        {u"员工档案"_s, {u"工号"_s, u"姓名"_s, u"帐号密码"_s, u"离职日期"_s}},
        {u"职能部门类别"_s, {u"部门类别代号"_s, u"部门类别名称"_s}},
        {u"职能部门new"_s, {u"职能部门编号"_s, u"职能部门名称"_s, u"职能部门类别代号"_s, u"终止日期"_s}},
        {u"上级部门new"_s, {u"职能部门编号"_s, u"上级部门编号"_s, u"终止日期"_s}},
        {u"岗位类别"_s, {u"岗位类别编号"_s, u"岗位类别名称"_s}},
        {u"岗位信息new"_s, {u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s, u"岗位类别代号"_s}},
        {u"岗位员工new"_s, {u"员工代号"_s, u"岗位代号"_s, u"主要岗位"_s, u"离岗日期"_s}},
        {u"专项审核权限表"_s, {u"ID"_s, u"类型"_s, u"部门代号"_s, u"岗位代号"_s}},
        {u"设置管理处"_s, {u"GYD_DH"_s, u"Gyd_name"_s, u"对应部门代号"_s}},
        {u"临停收费员"_s,
         {u"ID"_s, u"管理处"_s, u"登录账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"登录口令"_s, u"终止日期"_s,
          u"终止人"_s},
         true},
    };
    // Every call returns a reference to that same list; C++ initialises the static once, even when
    // threads race to call it first.
    return tables;
}
