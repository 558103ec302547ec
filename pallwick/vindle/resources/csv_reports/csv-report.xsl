<?xml version="1.0" encoding="UTF-8"?>
<!-- CSV report (RFC 4180: CR LF, every field quoted, quotes doubled) of a comparison report
     XML ("comparison-export"): the statistics counters and, for text files, one record per
     shown source line and per run of skipped rows. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:variable name="three-way" select="count(/comparison-export/content-info/ancestor) &gt; 0"/>

  <xsl:template match="/">
    <xsl:text>"section","pair","role","line","class","text"&#13;&#10;</xsl:text>
    <xsl:apply-templates select="comparison-export"/>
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
