-- The tables of the suite's database that Parquell reads or writes, in T-SQL:
-- the same tables and columns as db/schema.sql, with the declared types of the
-- production database. Codes are varchar, names narrow varchar (CP936 bytes),
-- dates datetime, the main-post flag bit, surrogate keys int IDENTITY.
--
-- Text columns take the database default collation: create the scratch
-- database with COLLATE Chinese_PRC_CI_AS (code page 936).
--
-- No GO separators: plain CREATE TABLE / CREATE INDEX statements, each ended
-- by ';', run as one batch (e.g. sqlcmd -d scratch -i db/schema-sqlserver.sql).
-- The TDS wire model (tests/tdsmodel) reads the declared types from here.

CREATE TABLE 员工档案 (
    工号 varchar(10) NOT NULL PRIMARY KEY,
    姓名 varchar(8) NULL,
    帐号密码 varchar(20) NULL,
    离职日期 datetime NULL
);

CREATE TABLE 职能部门类别 (
    部门类别代号 varchar(4) NOT NULL PRIMARY KEY,
    部门类别名称 varchar(20) NULL
);

CREATE TABLE 职能部门new (
    职能部门编号 varchar(10) NOT NULL PRIMARY KEY,
    职能部门名称 varchar(40) NULL,
    职能部门类别代号 varchar(4) NULL,
    终止日期 datetime NULL
);

CREATE TABLE 上级部门new (
    ID int IDENTITY(1,1) PRIMARY KEY,
    职能部门编号 varchar(10) NULL,
    上级部门编号 varchar(10) NULL,
    终止日期 datetime NULL
);

CREATE TABLE 岗位类别 (
    岗位类别编号 varchar(4) NOT NULL PRIMARY KEY,
    岗位类别名称 varchar(20) NULL
);

CREATE TABLE 岗位信息new (
    岗位代号 varchar(10) NOT NULL PRIMARY KEY,
    岗位名称 varchar(40) NULL,
    职能部门代号 varchar(10) NULL,
    岗位类别代号 varchar(4) NULL
);

CREATE TABLE 岗位员工new (
    ID int IDENTITY(1,1) PRIMARY KEY,
    员工代号 varchar(10) NULL,
    岗位代号 varchar(10) NULL,
    主要岗位 bit NULL,
    离岗日期 datetime NULL
);

CREATE TABLE 专项审核权限表 (
    ID int IDENTITY(1,1) PRIMARY KEY,
    类型 varchar(20) NULL,
    部门代号 varchar(10) NULL,
    岗位代号 varchar(10) NULL
);

CREATE TABLE 设置管理处 (
    GYD_DH varchar(10) NOT NULL PRIMARY KEY,
    Gyd_name varchar(40) NULL,
    对应部门代号 varchar(10) NULL,
    地址 varchar(100) NULL,
    电话 varchar(30) NULL
);

CREATE TABLE 临停收费员 (
    ID int IDENTITY(1,1) PRIMARY KEY,
    管理处 varchar(10) NULL,
    登录账号 varchar(10) NULL,
    姓名 varchar(8) NULL,
    身份证 varchar(18) NULL,
    性别 char(1) NULL,
    登录口令 varchar(20) NULL,
    终止日期 datetime NULL,
    终止人 varchar(20) NULL
);

CREATE INDEX 临停收费员_管理处 ON 临停收费员 (管理处);
CREATE INDEX 临停收费员_登录账号 ON 临停收费员 (登录账号);
