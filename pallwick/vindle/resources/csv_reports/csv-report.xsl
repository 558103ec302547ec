<?xml version="1.0" encoding="UTF-8"?>
<!-- CSV report (RFC 4180: CR LF, every field quoted, quotes doubled) of a comparison report
     XML ("comparison-export"): the statistics counters and, for text files, one record per
     shown source line and per run of skipped rows; for folders, one record per item (its
     path, kind, level, visibility, side states, conflict state and sub-report) after the
     statistics counters (pair in "path", counter in "kind", its "value"). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:variable name="three-way" select="count(/comparison-export/content-info/ancestor) &gt; 0"/>

  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="comparison-export/@object-type = 'folder'">
        <xsl:text>"section","path","kind","level","visible","left","ancestor","right","conflict","sub-report","value"&#13;&#10;</xsl:text>
        <xsl:apply-templates select="comparison-export" mode="folder"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:text>"section","pair","role","line","class","text"&#13;&#10;</xsl:text>
        <xsl:apply-templates select="comparison-export"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Folders: the file counters per pair and of the whole comparison, then the items. -->
  <xsl:template match="comparison-export" mode="folder">
    <xsl:for-each select="statistics/all/pair/granularity[@type = 'files']/@* | statistics/all/granularity[@type = 'files']/@*">
      <xsl:if test="name() != 'type'">
        <xsl:call-template name="folder-record">
          <xsl:with-param name="section" select="'statistics'"/>
          <xsl:with-param name="path">
            <xsl:choose>
              <xsl:when test="../../@roles"><xsl:value-of select="../../@roles"/></xsl:when>
              <xsl:otherwise>all</xsl:otherwise>
            </xsl:choose>
          </xsl:with-param>
          <xsl:with-param name="kind" select="name()"/>
          <xsl:with-param name="value" select="number(concat('0', .))"/>
        </xsl:call-template>
      </xsl:if>
    </xsl:for-each>
    <xsl:apply-templates select="details//item" mode="folder"/>
  </xsl:template>

  <xsl:template match="item" mode="folder">
    <xsl:variable name="first" select="(left | ancestor | right)[@filename][1]"/>
    <xsl:call-template name="folder-record">
      <xsl:with-param name="section" select="'item'"/>
      <xsl:with-param name="path">
        <xsl:for-each select="ancestor-or-self::item">
          <xsl:if test="position() &gt; 1">/</xsl:if>
          <xsl:value-of select="(left | ancestor | right)[@filename][1]/@filename"/>
        </xsl:for-each>
      </xsl:with-param>
      <xsl:with-param name="kind">
        <xsl:choose>
          <xsl:when test="$first/@is-folder = 'yes'">folder</xsl:when>
          <xsl:otherwise>file</xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
      <xsl:with-param name="level" select="@level"/>
      <xsl:with-param name="visible" select="@visible"/>
      <xsl:with-param name="left"><xsl:apply-templates select="left" mode="folder-side"/></xsl:with-param>
      <xsl:with-param name="ancestor"><xsl:apply-templates select="ancestor" mode="folder-side"/></xsl:with-param>
      <xsl:with-param name="right"><xsl:apply-templates select="right" mode="folder-side"/></xsl:with-param>
      <xsl:with-param name="conflict" select="@conflict"/>
      <xsl:with-param name="sub-report" select="@sub-report | @sub-report-id"/>
    </xsl:call-template>
  </xsl:template>

  <!-- A side: its state, "present" for a side without one, empty when it does not exist. -->
  <xsl:template match="*" mode="folder-side">
    <xsl:choose>
      <xsl:when test="@status"><xsl:value-of select="@status"/></xsl:when>
      <xsl:when test="@filename">present</xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="folder-record">
    <xsl:param name="section"/>
    <xsl:param name="path"/>
    <xsl:param name="kind"/>
    <xsl:param name="level"/>
    <xsl:param name="visible"/>
    <xsl:param name="left"/>
    <xsl:param name="ancestor"/>
    <xsl:param name="right"/>
    <xsl:param name="conflict"/>
    <xsl:param name="sub-report"/>
    <xsl:param name="value"/>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$section"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$path"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$kind"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$level"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$visible"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$left"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$ancestor"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$right"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$conflict"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$sub-report"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$value"/></xsl:call-template>
    <xsl:text>&#13;&#10;</xsl:text>
  </xsl:template>

  <xsl:template match="comparison-export">
    <xsl:apply-templates select="statistics/all/pair"/>
    <xsl:apply-templates select="statistics/all/granularity/@*[name() != 'type']"/>
    <xsl:if test="@object-type = 'text-file'">
      <xsl:apply-templates select="details/line"/>
    </xsl:if>
  </xsl:template>

  <!-- The five counters of blocks and lines of a pair; a missing counter reads 0. -->
  <xsl:template match="pair">
    <xsl:variable name="pair" select="@roles"/>
    <xsl:for-each select="granularity[@type = 'blocks' or @type = 'lines']">
      <xsl:variable name="g" select="."/>
      <xsl:call-template name="counter">
        <xsl:with-param name="pair" select="$pair"/>
        <xsl:with-param name="name" select="concat(@type, '.changed')"/>
        <xsl:with-param name="value" select="number(concat('0', $g/@changed))"/>
      </xsl:call-template>
      <xsl:call-template name="counter">
        <xsl:with-param name="pair" select="$pair"/>
        <xsl:with-param name="name" select="concat(@type, '.inserted')"/>
        <xsl:with-param name="value" select="number(concat('0', $g/@inserted))"/>
      </xsl:call-template>
      <xsl:call-template name="counter">
        <xsl:with-param name="pair" select="$pair"/>
        <xsl:with-param name="name" select="concat(@type, '.deleted')"/>
        <xsl:with-param name="value" select="number(concat('0', $g/@deleted))"/>
      </xsl:call-template>
      <xsl:call-template name="counter">
        <xsl:with-param name="pair" select="$pair"/>
        <xsl:with-param name="name" select="concat(@type, '.unchanged')"/>
        <xsl:with-param name="value" select="number(concat('0', $g/@unchanged))"/>
      </xsl:call-template>
      <xsl:call-template name="counter">
        <xsl:with-param name="pair" select="$pair"/>
        <xsl:with-param name="name" select="concat(@type, '.ignored')"/>
        <xsl:with-param name="value" select="number(concat('0', $g/@ignored))"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- The whole comparison's counters ("files.inerror", "blocks.conflict", ...). -->
  <xsl:template match="granularity/@*">
    <xsl:call-template name="counter">
      <xsl:with-param name="pair" select="'all'"/>
      <xsl:with-param name="name" select="concat(../@type, '.', name())"/>
      <xsl:with-param name="value" select="number(concat('0', .))"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="counter">
    <xsl:param name="pair"/>
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:call-template name="record">
      <xsl:with-param name="section" select="'statistics'"/>
      <xsl:with-param name="pair" select="$pair"/>
      <xsl:with-param name="class" select="$name"/>
      <xsl:with-param name="text" select="$value"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="line[@skipped]">
    <xsl:call-template name="record">
      <xsl:with-param name="section" select="'skipped'"/>
      <xsl:with-param name="line" select="@skipped"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="line">
    <xsl:apply-templates select="source[not(@empty = 'yes')]"/>
  </xsl:template>

  <xsl:template match="source">
    <xsl:call-template name="record">
      <xsl:with-param name="section" select="'line'"/>
      <xsl:with-param name="role">
        <xsl:choose>
          <xsl:when test="@role = 0 and $three-way">ancestor</xsl:when>
          <xsl:when test="@role = 2">right</xsl:when>
          <xsl:otherwise>left</xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
      <xsl:with-param name="line" select="@line_number + 1"/>
      <xsl:with-param name="class" select="@class"/>
      <xsl:with-param name="text">
        <xsl:apply-templates select="span/node()"/>
      </xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="span/text()"><xsl:value-of select="."/></xsl:template>
  <xsl:template match="s"><xsl:text> </xsl:text></xsl:template>
  <xsl:template match="t"><xsl:text>&#9;</xsl:text></xsl:template>
  <xsl:template match="cc">&lt;<xsl:value-of select="@name"/>&gt;</xsl:template>
  <xsl:template match="span/*" priority="-1"/>

  <xsl:template name="record">
    <xsl:param name="section"/>
    <xsl:param name="pair"/>
    <xsl:param name="role"/>
    <xsl:param name="line"/>
    <xsl:param name="class"/>
    <xsl:param name="text"/>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$section"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$pair"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$role"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$line"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$class"/></xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="value" select="$text"/></xsl:call-template>
    <xsl:text>&#13;&#10;</xsl:text>
  </xsl:template>

  <!-- A quoted field, every quote doubled. -->
  <xsl:template name="field">
    <xsl:param name="value"/>
    <xsl:text>"</xsl:text>
    <xsl:call-template name="double-quotes">
      <xsl:with-param name="rest" select="string($value)"/>
    </xsl:call-template>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <xsl:template name="double-quotes">
    <xsl:param name="rest"/>
    <xsl:choose>
      <xsl:when test="contains($rest, '&quot;')">
        <xsl:value-of select="substring-before($rest, '&quot;')"/>
        <xsl:text>""</xsl:text>
        <xsl:call-template name="double-quotes">
          <xsl:with-param name="rest" select="substring-after($rest, '&quot;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$rest"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="*"/>
</xsl:stylesheet>
