-- The tables of the suite's database that Parquell reads or writes, for SQLite.
-- Codes are text; dates are date-time text; flags are 0/1.

CREATE TABLE 员工档案 (
    工号 TEXT PRIMARY KEY,
    姓名 TEXT,
    帐号密码 TEXT,
    离职日期 TEXT
);

CREATE TABLE 职能部门类别 (
    部门类别代号 TEXT PRIMARY KEY,
    部门类别名称 TEXT
);

CREATE TABLE 职能部门new (
    职能部门编号 TEXT PRIMARY KEY,
    职能部门名称 TEXT,
    职能部门类别代号 TEXT,
    终止日期 TEXT
);

CREATE TABLE 上级部门new (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    职能部门编号 TEXT,
    上级部门编号 TEXT,
    终止日期 TEXT
);

CREATE TABLE 岗位类别 (
    岗位类别编号 TEXT PRIMARY KEY,
    岗位类别名称 TEXT
);

CREATE TABLE 岗位信息new (
    岗位代号 TEXT PRIMARY KEY,
    岗位名称 TEXT,
    职能部门代号 TEXT,
    岗位类别代号 TEXT
);

CREATE TABLE 岗位员工new (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    员工代号 TEXT,
    岗位代号 TEXT,
    主要岗位 INTEGER,
    离岗日期 TEXT
);

CREATE TABLE 专项审核权限表 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    类型 TEXT,
    部门代号 TEXT,
    岗位代号 TEXT
);

CREATE TABLE 设置管理处 (
    GYD_DH TEXT PRIMARY KEY,
    Gyd_name TEXT,
    对应部门代号 TEXT,
    地址 TEXT,
    电话 TEXT
);

CREATE TABLE 临停收费员 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    管理处 TEXT,
    登录账号 TEXT,
    姓名 TEXT,
    身份证 TEXT,
    性别 TEXT,
    登录口令 TEXT,
    终止日期 TEXT,
    终止人 TEXT
);

CREATE INDEX 临停收费员_管理处 ON 临停收费员 (管理处);
CREATE INDEX 临停收费员_登录账号 ON 临停收费员 (登录账号);
